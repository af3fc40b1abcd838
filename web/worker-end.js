  // Calls come one at a time; each puts its file where the core reads it,
  // and names it as the user did.
  var core = KorvaneCore();
  core.then(function () {
    postMessage({ ready: true });
  });
  self.onmessage = function (event) {
    var request = event.data;
    core.then(function (module) {
      var result;
      try {
        module.FS.writeFile('/input', new Uint8Array(request.bytes));
        result = module[request.call].apply(null, request.args);
      } catch (e) {
        result = { failed: true, error: String(e) };
      }
      postMessage({ id: request.id, result: result });
    });
  };
}
if (typeof document === 'undefined') korvaneWorker();
