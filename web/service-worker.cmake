# Writes the service worker (sw.js.in) for the page's files, its cache named
# from their contents:
#   cmake -DTEMPLATE=sw.js.in -DOUT=sw.js -DFILES=<path;...> -P service-worker.cmake
# Each file is cached under its name in the folder; the folder itself is the
# page too.
set(BALLTOY_WEB_CACHED "\"./\"")
set(contents "")
foreach(file IN LISTS FILES)
  get_filename_component(name ${file} NAME)
  string(APPEND BALLTOY_WEB_CACHED ", \"${name}\"")
  file(SHA256 ${file} sum)
  string(APPEND contents "${name} ${sum}\n")
endforeach()
string(SHA256 id "${contents}")
string(SUBSTRING ${id} 0 16 BALLTOY_WEB_CACHE_ID)
configure_file(${TEMPLATE} ${OUT} @ONLY)
