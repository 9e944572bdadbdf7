// The web platform's files: a program's working directory, "/", held in the
// page's memory. The page puts files there and takes out what the program
// wrote (Module.files: alweb.h); the program reaches them through the C
// library, whose calls for files land here. It is as much of a POSIX file
// system as C's stdio, C++'s std::filesystem and the library's packfiles
// ask of one: files, symbolic links, and the folders that hold them, which
// exist while they hold something.
//
// emscripten's own file system would do as well, but it is more than half
// of the JavaScript the page loads before its first frame. Linked with
// -sFILESYSTEM=0 and --js-library (cmake/platforms/web.cmake).
mergeInto(LibraryManager.library, {
  $webFiles__postset: 'Module["files"] = webFiles.page;',
  $webFiles: {
    // A full path: {bytes} (a file) or {link} (a symbolic link).
    nodes: {},
    // An open descriptor, 3 and on: {node, at, writes, append} for a file,
    // {path, names, at} for a folder, `at` counting names; dup shares one.
    open: [],
    inodes: {},
    inodeCount: 0,

    // `path` from the working directory, without ".", ".." or doubled "/".
    full: function(path) {
      var parts = [];
      path.split('/').forEach(function(part) {
        if (part === '..')
          parts.pop();
        else if (part && part !== '.')
          parts.push(part);
      });
      return '/' + parts.join('/');
    },

    // The full path with the links in it followed, the last only if
    // `follow`; null for a loop.
    resolve: function(path, follow) {
      var p = webFiles.full(path);
      for (var hops = 0; hops < 40; hops++) {
        var parts = p.split('/').slice(1), at = '', next = null;
        for (var i = 0; i < parts.length && next === null; i++) {
          var dir = at;
          at += '/' + parts[i];
          var node = webFiles.nodes[at];
          if (node && node.link !== undefined && (follow || i < parts.length - 1))
            next = (node.link[0] === '/' ? '' : dir + '/') + node.link + '/' + parts.slice(i + 1).join('/');
        }
        if (next === null)
          return p;
        p = webFiles.full(next);
      }
      return null;
    },

    // The paths in folder `p` begin so.
    inside: function(p) {
      return p === '/' ? '/' : p + '/';
    },

    isFolder: function(p) {
      if (p === '/')
        return true;
      if (webFiles.nodes[p])
        return false;
      return Object.keys(webFiles.nodes).some(function(k) { return k.startsWith(webFiles.inside(p)); });
    },

    // The names in folder `p`, "." and ".." first.
    names: function(p) {
      var prefix = webFiles.inside(p), seen = {};
      Object.keys(webFiles.nodes).forEach(function(k) {
        if (k.startsWith(prefix))
          seen[k.slice(prefix.length).split('/')[0]] = true;
      });
      return ['.', '..'].concat(Object.keys(seen).sort());
    },

    inode: function(p) {
      return webFiles.inodes[p] || (webFiles.inodes[p] = ++webFiles.inodeCount);
    },

    stat: function(path, follow, buf) {
      var p = webFiles.resolve(path, follow);
      if (p === null)
        return -{{{ cDefine('ELOOP') }}};
      var node = webFiles.nodes[p], mode, size = 0;
      if (node && node.link !== undefined) {
        mode = {{{ cDefine('S_IFLNK') }}} | 511;
        size = lengthBytesUTF8(node.link);
      } else if (node) {
        mode = {{{ cDefine('S_IFREG') }}} | 420;
        size = node.bytes.length;
      } else if (webFiles.isFolder(p)) {
        mode = {{{ cDefine('S_IFDIR') }}} | 493;
      } else {
        return -{{{ cDefine('ENOENT') }}};
      }
      HEAPU8.fill(0, buf, buf + {{{ C_STRUCTS.stat.__size__ }}});
      var ino = webFiles.inode(p);
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_dev, '1', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.__st_ino_truncated, 'ino', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_mode, 'mode', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_nlink, '1', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_size, 'size', 'i64') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_blksize, '4096', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_blocks, 'Math.ceil(size / 512)', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_ino, 'ino', 'i64') }}};
      return 0;
    },

    // What the page calls, as Module.files.
    page: {
      // The bytes of the file at `path`, links followed; null if none is there.
      read: function(path) {
        var node = webFiles.nodes[webFiles.resolve(path, true)];
        return node && node.bytes ? node.bytes.slice() : null;
      },
      // Puts a file of `bytes` at `path`, in place of what was there.
      write: function(path, bytes) {
        webFiles.nodes[webFiles.full(path)] = {bytes: new Uint8Array(bytes)};
      },
      // Puts a symbolic link to `target` at `path`.
      link: function(target, path) {
        webFiles.nodes[webFiles.full(path)] = {link: target};
      },
      // Takes away what is at `path`, and all that a folder there holds.
      remove: function(path) {
        var p = webFiles.full(path);
        Object.keys(webFiles.nodes).forEach(function(k) {
          if (k === p || k.startsWith(webFiles.inside(p)))
            delete webFiles.nodes[k];
        });
      }
    }
  },

  __syscall_open__deps: ['$webFiles'],
  __syscall_open: function(path, flags, varargs) {
    var p = webFiles.resolve(UTF8ToString(path), !(flags & {{{ cDefine('O_NOFOLLOW') }}}));
    if (p === null)
      return -{{{ cDefine('ELOOP') }}};
    var node = webFiles.nodes[p], access = flags & {{{ cDefine('O_ACCMODE') }}};
    var writes = access !== {{{ cDefine('O_RDONLY') }}};
    if (node && node.link !== undefined)
      return -{{{ cDefine('ELOOP') }}};  // O_NOFOLLOW
    if (!node && webFiles.isFolder(p)) {
      if (writes)
        return -{{{ cDefine('EISDIR') }}};
      return webFiles.open.push({path: p, names: webFiles.names(p), at: 0}) - 1 + 3;
    }
    if (flags & {{{ cDefine('O_DIRECTORY') }}})
      return node ? -{{{ cDefine('ENOTDIR') }}} : -{{{ cDefine('ENOENT') }}};
    if (node && (flags & {{{ cDefine('O_CREAT') }}}) && (flags & {{{ cDefine('O_EXCL') }}}))
      return -{{{ cDefine('EEXIST') }}};
    if (!node) {
      if (!(flags & {{{ cDefine('O_CREAT') }}}))
        return -{{{ cDefine('ENOENT') }}};
      if (!webFiles.isFolder(p.slice(0, p.lastIndexOf('/')) || '/'))
        return -{{{ cDefine('ENOENT') }}};
      node = webFiles.nodes[p] = {bytes: new Uint8Array(0)};
    }
    if (writes && (flags & {{{ cDefine('O_TRUNC') }}}))
      node.bytes = new Uint8Array(0);
    return webFiles.open.push({node: node, at: 0, writes: writes,
                               append: !!(flags & {{{ cDefine('O_APPEND') }}})}) - 1 + 3;
  },

  __syscall_stat64__deps: ['$webFiles'],
  __syscall_stat64: function(path, buf) {
    return webFiles.stat(UTF8ToString(path), true, buf);
  },

  __syscall_lstat64__deps: ['$webFiles'],
  __syscall_lstat64: function(path, buf) {
    return webFiles.stat(UTF8ToString(path), false, buf);
  },

  __syscall_fstatat64__deps: ['$webFiles'],
  __syscall_fstatat64: function(dirfd, path, buf, flags) {
    return webFiles.stat(UTF8ToString(path), !(flags & {{{ cDefine('AT_SYMLINK_NOFOLLOW') }}}), buf);
  },

  __syscall_readlink__deps: ['$webFiles'],
  __syscall_readlink: function(path, buf, bufsize) {
    var p = webFiles.resolve(UTF8ToString(path), false);
    var node = p === null ? null : webFiles.nodes[p];
    if (!node)
      return -{{{ cDefine('ENOENT') }}};
    if (node.link === undefined)
      return -{{{ cDefine('EINVAL') }}};
    var bytes = new TextEncoder().encode(node.link).subarray(0, bufsize);
    HEAPU8.set(bytes, buf);
    return bytes.length;
  },

  __syscall_unlink__deps: ['$webFiles'],
  __syscall_unlink: function(path) {
    var p = webFiles.resolve(UTF8ToString(path), false);
    if (p === null)
      return -{{{ cDefine('ELOOP') }}};
    if (!webFiles.nodes[p])
      return webFiles.isFolder(p) ? -{{{ cDefine('EISDIR') }}} : -{{{ cDefine('ENOENT') }}};
    delete webFiles.nodes[p];
    return 0;
  },

  __syscall_dup__deps: ['$webFiles'],
  __syscall_dup: function(fd) {
    var d = webFiles.open[fd - 3];
    return d ? webFiles.open.push(d) - 1 + 3 : -{{{ cDefine('EBADF') }}};
  },

  __syscall_getdents64__deps: ['$webFiles'],
  __syscall_getdents64: function(fd, dirp, count) {
    var d = webFiles.open[fd - 3];
    if (!d)
      return -{{{ cDefine('EBADF') }}};
    if (!d.names)
      return -{{{ cDefine('ENOTDIR') }}};
    var size = {{{ C_STRUCTS.dirent.__size__ }}}, pos = 0;
    for (; d.at < d.names.length && pos + size <= count; d.at++, pos += size) {
      var name = d.names[d.at], type = 4;  // DT_DIR
      if (d.at > 1) {
        var node = webFiles.nodes[webFiles.full(d.path + '/' + name)];
        type = !node ? 4 : node.link !== undefined ? 10 : 8;  // DT_DIR, DT_LNK, DT_REG
      }
      {{{ makeSetValue('dirp + pos', C_STRUCTS.dirent.d_ino, 'd.at + 1', 'i64') }}};
      {{{ makeSetValue('dirp + pos', C_STRUCTS.dirent.d_off, '(d.at + 1) * size', 'i64') }}};
      {{{ makeSetValue('dirp + pos', C_STRUCTS.dirent.d_reclen, 'size', 'i16') }}};
      {{{ makeSetValue('dirp + pos', C_STRUCTS.dirent.d_type, 'type', 'i8') }}};
      stringToUTF8(name, dirp + pos + {{{ C_STRUCTS.dirent.d_name }}}, 256);
    }
    return pos;
  },

  fd_read__deps: ['$webFiles'],
  fd_read: function(fd, iov, iovcnt, pnum) {
    var d = webFiles.open[fd - 3];
    if (!d)
      return {{{ cDefine('EBADF') }}};
    if (!d.node)
      return {{{ cDefine('EISDIR') }}};
    var bytes = d.node.bytes, num = 0;
    for (var i = 0; i < iovcnt; i++, iov += {{{ C_STRUCTS.iovec.__size__ }}}) {
      var ptr = {{{ makeGetValue('iov', C_STRUCTS.iovec.iov_base, 'i32') }}};
      var len = {{{ makeGetValue('iov', C_STRUCTS.iovec.iov_len, 'i32') }}};
      var n = Math.max(0, Math.min(len, bytes.length - d.at));
      HEAPU8.set(bytes.subarray(d.at, d.at + n), ptr);
      d.at += n;
      num += n;
      if (n < len)
        break;
    }
    {{{ makeSetValue('pnum', 0, 'num', 'i32') }}};
    return 0;
  },

  // The console's lines are flushed at exit as emscripten's own fd_write has them.
  fd_write__deps: ['$webFiles', '$SYSCALLS', '$flush_NO_FILESYSTEM'],
  fd_write: function(fd, iov, iovcnt, pnum) {
    var d = webFiles.open[fd - 3], num = 0;
    if (fd !== 1 && fd !== 2 && !(d && d.writes))
      return {{{ cDefine('EBADF') }}};
    for (var i = 0; i < iovcnt; i++, iov += {{{ C_STRUCTS.iovec.__size__ }}}) {
      var ptr = {{{ makeGetValue('iov', C_STRUCTS.iovec.iov_base, 'i32') }}};
      var len = {{{ makeGetValue('iov', C_STRUCTS.iovec.iov_len, 'i32') }}};
      if (!d) {
        for (var j = 0; j < len; j++)
          SYSCALLS.printChar(fd, HEAPU8[ptr + j]);  // the console's, a line at a time
      } else {
        var bytes = d.node.bytes, at = d.append ? bytes.length : d.at;
        if (at + len > bytes.length) {
          var grown = new Uint8Array(at + len);
          grown.set(bytes);
          bytes = d.node.bytes = grown;
        }
        bytes.set(HEAPU8.subarray(ptr, ptr + len), at);
        d.at = at + len;
      }
      num += len;
    }
    {{{ makeSetValue('pnum', 0, 'num', 'i32') }}};
    return 0;
  },

  fd_seek__deps: ['$webFiles'],
  fd_seek: function(fd, {{{ defineI64Param('offset') }}}, whence, newOffset) {
    {{{ receiveI64ParamAsI32s('offset') }}}
    var d = webFiles.open[fd - 3];
    if (!d)
      return {{{ cDefine('EBADF') }}};
    var end = d.node ? d.node.bytes.length : d.names.length;
    var base = whence === {{{ cDefine('SEEK_SET') }}} ? 0 : whence === {{{ cDefine('SEEK_CUR') }}} ? d.at : end;
    var at = base + offset_high * 0x100000000 + (offset_low >>> 0);
    if (at < 0)
      return {{{ cDefine('EINVAL') }}};
    d.at = at;
    {{{ makeSetValue('newOffset', '0', 'at', 'i64') }}};
    return 0;
  },

  fd_close__deps: ['$webFiles'],
  fd_close: function(fd) {
    if (!webFiles.open[fd - 3])
      return {{{ cDefine('EBADF') }}};
    delete webFiles.open[fd - 3];
    return 0;
  }
});
