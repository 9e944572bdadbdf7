# The page's meta tags: its description, and what a messenger shows of a
# link to it (Open Graph's and Twitter's card tags): its title and
# description and, given the address of the page's folder, that address and
# the preview picture beside the page, which must be absolute there.
#   page_meta_tags(VAR TITLE DESCRIPTION ADDRESS IMAGE IMAGE_ALT)
# sets VAR to them, one a line; as a script,
#   cmake -DOUT=tags.html -DTITLE=... -DDESCRIPTION=... [-DADDRESS=https://example.org/balltoy/
#         -DIMAGE=preview.png -DIMAGE_ALT=...] -P web/page-meta.cmake
# writes them to OUT. IMAGE is the picture, a PNG, under the name it has in
# the page's folder; its size is read from its header. With no ADDRESS
# there are no address tags (og:url, og:image*, twitter:image).

# `text` as an attribute's value in double quotes.
function(attribute var text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# KIND NAME VALUE: one meta tag added to `tags`, NAME its `name` or `property`.
macro(meta_tag kind name value)
  attribute(content "${value}")
  string(APPEND tags "<meta ${kind}=\"${name}\" content=\"${content}\">\n")
endmacro()

function(page_meta_tags var title description address image image_alt)
  set(tags "")
  meta_tag(name description "${description}")
  meta_tag(property og:type website)
  meta_tag(property og:title "${title}")
  meta_tag(property og:description "${description}")
  set(image_url "")
  if(address)
    # The folder's: the page is its index, the picture beside it. A link's
    # frame is after its `#`, which reaches no server: one preview for
    # every link.
    if(NOT address MATCHES "^https?://[^/?# \t\r\n]+/([^?# \t\r\n]*/)?$")
      message(FATAL_ERROR "the page's address must be its folder's, absolute and ending in /, "
                          "with no query or #: \"${address}\"")
    endif()
    meta_tag(property og:url "${address}")
  endif()
  if(address AND image)
    # A PNG's width and height: the first two numbers of its header chunk,
    # after the signature and the chunk's length.
    file(READ ${image} header LIMIT 24 HEX)
    if(NOT header MATCHES "^89504e470d0a1a0a........49484452(........)(........)$")
      message(FATAL_ERROR "the preview is no PNG: ${image}")
    endif()
    math(EXPR width "0x${CMAKE_MATCH_1}")
    math(EXPR height "0x${CMAKE_MATCH_2}")
    get_filename_component(image_name ${image} NAME)
    set(image_url "${address}${image_name}")
    meta_tag(property og:image "${image_url}")
    meta_tag(property og:image:width ${width})
    meta_tag(property og:image:height ${height})
    meta_tag(property og:image:alt "${image_alt}")
  endif()
  meta_tag(name twitter:card summary_large_image)
  meta_tag(name twitter:title "${title}")
  meta_tag(name twitter:description "${description}")
  if(image_url)
    meta_tag(name twitter:image "${image_url}")
  endif()
  string(STRIP "${tags}" tags)  # the template's line ends the last
  set(${var} "${tags}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  page_meta_tags(tags "${TITLE}" "${DESCRIPTION}" "${ADDRESS}" "${IMAGE}" "${IMAGE_ALT}")
  file(WRITE ${OUT} "${tags}")
endif()
