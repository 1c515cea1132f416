// Runs inside the module, before main: one tab at a time writes the progress. The first tab open
// on a profile takes the Web Lock 'pinfall-progress' and holds it until it closes; a tab opened
// while another holds it reads the progress but never copies it back to IndexedDB (the game says
// so in its window), so that its stale copy never lands over the other tab's progress.
// Module.pinfallStoreOwner: true (this tab writes), false (another tab does); the game reads it
// (engine/store/run_lock.cpp) and pinfallSyncStore (web/pre.js) honours it.
Module.pinfallStoreOwner = true;
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  if (!navigator.locks || !navigator.locks.request) return;  // nothing to ask: the only tab
  addRunDependency('pinfall-tab-lock');
  navigator.locks.request('pinfall-progress', { ifAvailable: true }, function (lock) {
    Module.pinfallStoreOwner = lock !== null;
    removeRunDependency('pinfall-tab-lock');
    // Held for the tab's life.
    if (lock) return new Promise(function () {});
    return undefined;
  }).catch(function (err) {
    console.warn('pinfall: could not ask for the progress lock: ' + err);
    removeRunDependency('pinfall-tab-lock');
  });
});
