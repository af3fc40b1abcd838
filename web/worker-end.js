  // Calls run one after the other, each on the file it brings. A file of up
  // to 64 MiB is read by the browser into the module's memory; a larger one
  // is read where it stands, a piece at a time as the core asks, so that no
  // file can exhaust memory. The 1M-line text (45 MB) converts in 0.09 s
  // fed as it is read, in 0.13 s read whole first, in 1.14 s in pieces
  // (bench/web).
  var wholeUpTo = 64 * 1024 * 1024;
  // A file read whole goes straight into the module's memory, from pieces
  // read side by side: the browser reads it faster so (the 1M-line text in
  // about 60 ms, against 90 ms as one stream and 110 ms read whole first).
  var sideBySide = 8 * 1024 * 1024;
  function readInto(view, file) {
    var readers = [];
    var reads = [];
    for (var at = 0; at < file.size; at += sideBySide) {
      var reader = file.slice(at, at + sideBySide).stream().getReader();
      readers.push(reader);
      reads.push(copyInto(view, reader, at, Math.min(at + sideBySide, file.size)));
    }
    // Every reader has stopped before the call goes on, so that none writes
    // into the memory once it holds something else.
    var failed = false;
    return Promise.all(reads.map(function (read) {
      return read.catch(function () {
        failed = true;
        readers.forEach(function (reader) { reader.cancel().catch(function () {}); });
      });
    })).then(function () {
      // A stream's failure names no cause ("network error"); the file read
      // whole either reads after all or says why it cannot.
      if (failed) {
        return file.arrayBuffer().then(function (bytes) {
          if (bytes.byteLength !== file.size)
            throw new DOMException('changed', 'NotReadableError');
          view.set(new Uint8Array(bytes));
        });
      }
    });
  }
  // A text to convert goes to the table code as the browser reads it, a
  // chunk at a time, so that the two overlap; each chunk is copied once
  // into the module's memory and no more of the text is held.
  function feedInto(module, file) {
    module.beginText();
    var reader = file.stream().getReader();
    var length = 0;
    return reader.read().then(function next(chunk) {
      if (chunk.done) {
        if (length !== file.size)
          throw new DOMException('shorter than chosen', 'NotReadableError');
        return;
      }
      length += chunk.value.length;
      if (length > file.size)
        throw new DOMException('longer than chosen', 'NotReadableError');
      module.takeBytes(chunk.value.length).set(chunk.value);
      if (!module.feedText())
        return reader.cancel();  // the rest cannot change the text
      return reader.read().then(next);
    }).catch(function () {
      // As for a file read side by side: read whole, it reads or says why not.
      return file.arrayBuffer().then(function (bytes) {
        if (bytes.byteLength !== file.size)
          throw new DOMException('changed', 'NotReadableError');
        module.beginText();
        module.takeBytes(bytes.byteLength).set(new Uint8Array(bytes));
        module.feedText();
      });
    });
  }
  function copyInto(view, reader, at, end) {
    return reader.read().then(function next(chunk) {
      if (chunk.done) {
        if (at !== end)
          throw new DOMException('shorter than chosen', 'NotReadableError');
        return;
      }
      if (at + chunk.value.length > end)
        throw new DOMException('longer than chosen', 'NotReadableError');
      view.set(chunk.value, at);
      at += chunk.value.length;
      return reader.read().then(next);
    });
  }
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
  // The next call's file: fed to a convert as it is read, read whole into
  // the module's memory, or mounted at /in/input to be read in pieces.
  function place(module, file, call) {
    try {
      module.FS.unmount('/in');
    } catch (e) {
      // the last file was read whole, or there was none
    }
    if (file.size <= wholeUpTo && call === 'convert')
      return feedInto(module, file);
    if (file.size <= wholeUpTo) {
      return readInto(module.takeBytes(file.size), file).catch(function (e) {
        module.takeFile();  // the bytes read so far go
        throw e;
      });
    }
    module.FS.mount(module.FS.filesystems.WORKERFS, { blobs: [{ name: 'input', data: file }] }, '/in');
    module.takeFile();
    return Promise.resolve();
  }
  // The buffers of a result go to the page rather than being copied.
  function buffers(result) {
    var found = [];
    (function add(value) {
      if (value instanceof Uint8Array && found.indexOf(value.buffer) < 0)
        found.push(value.buffer);
      else if (Array.isArray(value))
        value.forEach(add);
    })(result && typeof result === 'object' ? Object.values(result) : []);
    return found;
  }
  self.onmessage = function (event) {
    var request = event.data;
    var file = request.file;
    queue = queue.then(function () {
      return core;
    }).then(function (module) {
      // A find brings no file: it looks in the table opened last.
      return (file ? place(module, file, request.call) : Promise.resolve()).then(function () {
        unread = null;
        // The table code's messages in the page's language.
        module.setLanguage(Boolean(request.english));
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
      postMessage({ id: request.id, result: result }, buffers(result));
    });
  };
}
if (typeof document === 'undefined') korvaneWorker();
