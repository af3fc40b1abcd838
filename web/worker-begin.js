// The whole of korvane.js is this one function: the page loads the file as a
// plain script, which only defines it, and starts a worker from its source.
// A worker's script cannot be fetched from a page opened as a file, but a
// blob made from text the page already holds can be.
function korvaneWorker() {
  // The module is inside the script, so nothing needs fetching; without
  // fetch, the loader decodes it in place.
  var fetch;
