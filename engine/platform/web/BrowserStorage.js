// The browser's side of BrowserStorage.cpp (linked with --js-library by app/web/CMakeLists.txt).
mergeInto(LibraryManager.library, {
  timberyard_mount_persistent__deps: ['$FS', '$IDBFS'],
  timberyard_mount_persistent: function (dirPtr) {
    var dir = UTF8ToString(dirPtr);
    FS.mkdirTree(dir);
    var persistent = true;
    try {
      FS.mount(IDBFS, {}, dir);
    } catch (e) {
      persistent = false;
    }
    var syncing = false, again = false, scheduled = false;
    // True from a write into the folder until IndexedDB holds it (timberyard_storage_settled).
    Module['storagePending'] = false;
    function sync() {
      if (syncing) { again = true; return; }
      syncing = true;
      FS.syncfs(false, function (err) {
        syncing = false;
        if (err) console.warn('timberyard: the save could not be stored in the browser: ' + err);
        if (again) { again = false; sync(); return; }
        Module['storagePending'] = false;
        if (Module['onStorageSynced']) Module['onStorageSynced']();
      });
    }
    // Atomic writes end in a rename. The sync starts once the game's work of this browser task is
    // done, so no write is ever copied half-way, with its temporary file still there.
    var rename = FS.rename;
    FS.rename = function (from, to) {
      rename.call(FS, from, to);
      if (persistent && (to + '/').indexOf(dir + '/') === 0) Module['storagePending'] = true;
      if (persistent && (to + '/').indexOf(dir + '/') === 0 && !scheduled) {
        scheduled = true;
        setTimeout(function () { scheduled = false; sync(); }, 0);
      }
    };
    if (!persistent) {
      console.warn('timberyard: no IndexedDB; progress lasts until the page closes');
      setTimeout(function () { _timberyard_storage_ready(); }, 0);
      return;
    }
    FS.syncfs(true, function (err) {
      if (err) console.warn('timberyard: the stored save could not be read: ' + err);
      _timberyard_storage_ready();
    });
  },
});
