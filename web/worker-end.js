  // Calls run one after the other. Each reads its file here, off the page's
  // thread, puts it where the core reads it, and names it as the user did.
  var core = KorvaneCore();
  var queue = core.then(function () {
    postMessage({ ready: true });
  });
  self.onmessage = function (event) {
    var request = event.data;
    queue = queue.then(function () {
      return Promise.all([core, request.file.arrayBuffer()]);
    }).then(function (loaded) {
      var module = loaded[0];
      module.FS.writeFile('/input', new Uint8Array(loaded[1]));
      return module[request.call].apply(null, request.args);
    }).catch(function (e) {
      return { failed: true, error: String(e) };
    }).then(function (result) {
      postMessage({ id: request.id, result: result });
    });
  };
}
if (typeof document === 'undefined') korvaneWorker();
