  // Calls run one after the other, each on one file at /in/input. A file of
  // up to 64 MiB is read whole; a larger one is read where it stands, a piece
  // at a time as the core asks, so that no file can exhaust memory. Read
  // whole, the 1M-line text (45 MB) converts in 0.30 s, in pieces in 1.14 s
  // (bench/web).
  var wholeUpTo = 64 * 1024 * 1024;
  // A file that the browser no longer reads as it was when chosen (deleted,
  // changed, unreadable) makes the call answer with the reason, which the
  // page words: { failed: true, unread: the exception's name }.
  var unread = null;
  function unreadFile(e) {
    return { failed: true, unread: (e && e.name) || 'Error' };
  }
  var core = KorvaneCore().then(function (module) {
    module.FS.mkdir('/in');
    // A file read in pieces fails in the middle of the table code's reading:
    // the browser's exception becomes a read error (EIO), so that the table
    // code unwinds as from any other, and the call answers with the reason.
    var pieces = module.FS.filesystems.WORKERFS.stream_ops;
    var readPiece = pieces.read;
    pieces.read = function () {
      try {
        return readPiece.apply(this, arguments);
      } catch (e) {
        if (e instanceof module.FS.ErrnoError)
          throw e;
        unread = e;
        throw new module.FS.ErrnoError(29);
      }
    };
    return module;
  });
  var queue = core.then(function () {
    postMessage({ ready: true });
  }, function (e) {
    postMessage({ notStarted: String(e) });
  });
  function place(FS, file, bytes) {
    try {
      FS.unmount('/in');
    } catch (e) {
      // the last file was read whole, or there was none
    }
    try {
      FS.unlink('/in/input');
    } catch (e) {
      // the last file was read in pieces, or there was none
    }
    if (bytes)
      FS.writeFile('/in/input', new Uint8Array(bytes));
    else
      FS.mount(FS.filesystems.WORKERFS, { blobs: [{ name: 'input', data: file }] }, '/in');
  }
  self.onmessage = function (event) {
    var request = event.data;
    queue = queue.then(function () {
      return core;
    }).then(function (module) {
      var whole = request.file.size <= wholeUpTo;
      return (whole ? request.file.arrayBuffer() : Promise.resolve(null)).then(function (bytes) {
        place(module.FS, request.file, bytes);
        unread = null;
        try {
          var result = module[request.call].apply(null, request.args);
          if (!unread)
            return result;
        } catch (e) {
          if (!unread)
            throw e;
        }
        return unreadFile(unread);
      }, unreadFile);
    }).catch(function (e) {
      return { failed: true, error: String(e) };
    }).then(function (result) {
      postMessage({ id: request.id, result: result });
    });
  };
}
if (typeof document === 'undefined') korvaneWorker();
