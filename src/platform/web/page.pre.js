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

// Files packed once for several names get their other names back as links (a link may name a
// folder only the later package brings, and point into it).
Module.preRun.push(function () {
  addOnPreMain(function () {
    var list = '/gramzel-asset-links.txt';
    if (!FS.analyzePath(list).exists) return;
    FS.readFile(list, { encoding: 'utf8' }).split('\n').forEach(function (line) {
      var pair = line.split(' ');
      if (pair.length !== 2) return;
      FS.mkdirTree(pair[0].slice(0, pair[0].lastIndexOf('/')));
      FS.symlink(pair[1], pair[0]);
    });
  });
});
