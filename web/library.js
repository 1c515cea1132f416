// JavaScript the game is linked with (emcc --js-library).
(function () {
  var lib = {
    // The pixel ratio the canvas is drawn at: the device's, but at most Module.maxPixelRatio (2
    // unless the page says otherwise). The art is drawn for a 720 x 1280 screen (backgrounds at
    // half that), which a phone shows whole at ratio 2; at 3 only text edges would gain, for 2.25
    // times the pixels to fill each frame. SDL asks this when the window opens and at each resize.
    emscripten_get_device_pixel_ratio: function () {
      var r = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
      return Math.min(r, Module['maxPixelRatio'] || 2);
    },

    // SDL's GL renderer asks checkFramebufferStatus each time it draws into a picture of its own
    // (the renderer keeps the frame in one); in a browser that call waits for the GPU process,
    // 2 ms a frame without a GPU. A framebuffer is still complete while its attachment is the one
    // it had when it was last found complete (GL names are never reused here), so that answer is
    // kept. The renderer's pictures never change size in place.
    $pinfallFbo: { bound: 0, attached: {}, complete: {} },
  };
  function bind(target, framebuffer) {
    pinfallFbo.bound = framebuffer;
    GLctx.bindFramebuffer(target, GL.framebuffers[framebuffer]);
  }
  function texture2D(target, attachment, textarget, texture, level) {
    var fb = pinfallFbo.bound, key = attachment + ':' + textarget + ':' + texture + ':' + level;
    if (pinfallFbo.attached[fb] !== key) {
      pinfallFbo.attached[fb] = key;
      pinfallFbo.complete[fb] = false;
    }
    GLctx.framebufferTexture2D(target, attachment, textarget, GL.textures[texture], level);
  }
  function renderbuffer(target, attachment, renderbuffertarget, rb) {
    pinfallFbo.attached[pinfallFbo.bound] = null;
    pinfallFbo.complete[pinfallFbo.bound] = false;
    GLctx.framebufferRenderbuffer(target, attachment, renderbuffertarget, GL.renderbuffers[rb]);
  }
  function status(target) {
    var fb = pinfallFbo.bound;
    if (fb && pinfallFbo.complete[fb]) return 0x8CD5;  // GL_FRAMEBUFFER_COMPLETE
    var s = GLctx.checkFramebufferStatus(target);
    if (fb && s == 0x8CD5) pinfallFbo.complete[fb] = true;
    return s;
  }
  // Both names: SDL finds GL functions through emscripten's proc address table (emscripten_gl*).
  [['glBindFramebuffer', bind], ['glFramebufferTexture2D', texture2D],
   ['glFramebufferRenderbuffer', renderbuffer], ['glCheckFramebufferStatus', status]].forEach(function (f) {
    ['', 'emscripten_'].forEach(function (prefix) {
      lib[prefix + f[0]] = f[1];
      lib[prefix + f[0] + '__deps'] = ['$pinfallFbo'];
    });
  });
  mergeInto(LibraryManager.library, lib);
})();
