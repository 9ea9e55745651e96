// The page's start-up, before main(): the data directory is mounted from IndexedDB and read
// back before the game starts, so a reload finds the save and the preferences. Under node (the
// headless test run) the host's file system is reachable under /host instead.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  if (typeof process === 'object' && process.versions && process.versions.node) {
    FS.mkdir('/host');
    FS.mount(NODEFS, { root: '/' }, '/host');
    return;
  }
  var dir = '/kalvudrin';
  FS.mkdir(dir);
  if (typeof indexedDB === 'undefined') return;  // kept in memory only
  FS.mount(IDBFS, {}, dir);
  addRunDependency('kalvudrin-storage');
  FS.syncfs(true, function (err) {
    if (err) console.warn('kalvudrin: cannot read the saved data: ' + err);
    removeRunDependency('kalvudrin-storage');
  });
  // Copies to IndexedDB one at a time; a request during a copy runs once after it.
  var busy = false, again = false;
  Module.kalPersist = function () {
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) console.warn('kalvudrin: cannot keep the saved data: ' + err);
      if (again) { again = false; Module.kalPersist(); }
    });
  };
  var flushOnHide = function () { if (document.visibilityState === 'hidden') Module.kalPersist(); };
  document.addEventListener('visibilitychange', flushOnHide);
});
