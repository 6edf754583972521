// Runs before the program starts in the page: the data folder lives in IndexedDB, so it is read back
// from there before main() reads the settings and the project files.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var dir = '/home/web_user/.local/share';
  FS.mkdirTree(dir);
  FS.mount(IDBFS, {}, dir);
  addRunDependency('gramzel-files');
  FS.syncfs(true, function (err) {
    if (err) console.warn('gramzel: cannot read the stored files', err);
    removeRunDependency('gramzel-files');
  });
});
