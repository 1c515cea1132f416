// Runs inside the module, before main: the store's folder on IndexedDB, and how it is copied back.
//
// SDL's pref path is /libsdl/<org>/<app>/: /libsdl is an IDBFS mount, filled from IndexedDB
// before main runs. pinfallSyncStore() copies the folder to IndexedDB; while a copy runs, a new
// request waits for it and then copies once more, so requests never pile up and a frame never
// waits for one.
var pinfallStore = { busy: false, again: false, loaded: false, copies: 0, lastError: null };

function pinfallSyncStore() {
  if (!pinfallStore.loaded) return;
  if (Module.pinfallStoreOwner === false) return;  // another tab writes the progress (web/tab-lock.js)
  if (pinfallStore.busy) { pinfallStore.again = true; return; }
  pinfallStore.busy = true;
  FS.syncfs(false, function (err) {
    pinfallStore.busy = false;
    pinfallStore.copies++;
    if (err) { pinfallStore.lastError = String(err); console.warn('pinfall: could not save progress: ' + err); }
    if (Module.pinfall && Module.pinfall.saved) Module.pinfall.saved(err);
    if (pinfallStore.again) { pinfallStore.again = false; pinfallSyncStore(); }
  });
}

Module.pinfallStore = pinfallStore;
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/libsdl');
  FS.mount(IDBFS, {}, '/libsdl');
  addRunDependency('pinfall-store');
  FS.syncfs(true, function (err) {
    // Without IndexedDB (a private window may refuse it) the game runs; progress lasts the visit.
    if (err) console.warn('pinfall: progress is not kept in this browser: ' + err);
    pinfallStore.loaded = !err;
    removeRunDependency('pinfall-store');
  });
});
