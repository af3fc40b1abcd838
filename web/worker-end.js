  // Calls run one after the other, each on one file at /in/input. A file of
  // up to 64 MiB is read whole; a larger one is read where it stands, a piece
  // at a time as the core asks, so that no file can exhaust memory. Read
  // whole, the 1M-line text (45 MB) converts in 0.30 s, in pieces in 1.14 s
  // (bench/web).
  var wholeUpTo = 64 * 1024 * 1024;
  var core = KorvaneCore().then(function (module) {
    module.FS.mkdir('/in');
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
      return Promise.all([core, request.file.size <= wholeUpTo ? request.file.arrayBuffer() : null]);
    }).then(function (loaded) {
      var module = loaded[0];
      place(module.FS, request.file, loaded[1]);
      return module[request.call].apply(null, request.args);
    }).catch(function (e) {
      return { failed: true, error: String(e) };
    }).then(function (result) {
      postMessage({ id: request.id, result: result });
    });
  };
}
if (typeof document === 'undefined') korvaneWorker();
