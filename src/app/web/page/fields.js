// The page around the game, third part: real text fields over the game's. A phone opens its
// on-screen keyboard, runs its input methods (Japanese, Chinese, Korean) and pastes only into a
// real text field, never into a canvas; so while a panel with text fields is open (the naming panel,
// the code panel) the page lays an HTML field over each, in the same place and size, its text at
// least 16 CSS pixels (smaller makes a phone zoom in). The game tells the page after each frame where
// the fields are (src/app/PageFields.h); what the player types goes to the game's field at once,
// composition included, so the panel shows it as if typed into the game; the game's own rules (its
// character limit, a code's line breaks) come back into the page's field once no composition is
// running. Enter is the panel's OK.
(function () {
  'use strict';
  var hoglet = Module.hoglet;
  var canvas = document.getElementById('canvas');
  var layer = document.getElementById('fields');
  var MIN_FONT = 16;  // CSS pixels
  var shown = {panel: 0, kind: '', fields: []};
  var inputs = [];

  function game(name, returns, types, values) {
    if (!Module.calledRun || hoglet.stopped) return returns === 'number' ? 0 : '';
    return Module.ccall(name, returns, types, values);
  }

  // The field's box on the page: the game gives screen pixels of its canvas.
  function place(input, field) {
    var box = canvas.getBoundingClientRect();
    var k = canvas.width > 0 ? box.width / canvas.width : 1;
    var height = field.h * k;
    input.style.left = (box.left + field.x * k) + 'px';
    input.style.top = (box.top + field.y * k) + 'px';
    input.style.width = (field.w * k) + 'px';
    input.style.height = height + 'px';
    input.style.fontSize = Math.max(MIN_FONT, field.font * k) + 'px';
    // The game's field: rounded by a quarter of its height, a border a twentieth of it.
    input.style.borderRadius = (height / 4) + 'px';
    input.style.borderWidth = Math.max(1, height / 20) + 'px';
  }

  function make(index) {
    var input = document.createElement('input');
    input.type = 'text';
    input.className = 'hoglet-field';
    input.autocomplete = 'off';
    input.spellcheck = false;
    input.setAttribute('autocorrect', 'off');
    input.setAttribute('enterkeyhint', 'done');
    input.composing = false;
    var typed = function () {
      var value = input.value;
      var held = game('hoglet_field_typed', 'string', ['number', 'number', 'string'], [shown.panel, index, value]);
      if (!input.composing && held && held !== value) input.value = held;
    };
    input.addEventListener('compositionstart', function () { input.composing = true; });
    input.addEventListener('compositionend', function () {
      input.composing = false;
      typed();
    });
    input.addEventListener('input', function (event) {
      if (event.isComposing) input.composing = true;
      typed();
    });
    input.addEventListener('focus', function () {
      game('hoglet_field_focus', null, ['number', 'number', 'number'], [shown.panel, index, 1]);
    });
    input.addEventListener('blur', function () {
      game('hoglet_field_focus', null, ['number', 'number', 'number'], [shown.panel, index, 0]);
    });
    // The game listens for keys on the whole window and would take the editing keys (Backspace,
    // the arrows, Ctrl+V) for itself: keys typed here stay here, except Escape, the game's back key.
    var own = function (event) {
      if (event.key === 'Escape' && !event.isComposing) return;
      event.stopPropagation();
    };
    input.addEventListener('keydown', function (event) {
      own(event);
      if (event.key === 'Enter' && !event.isComposing && event.keyCode !== 229) {
        event.preventDefault();
        typed();
        if (!game('hoglet_field_enter', 'number', ['number', 'number'], [shown.panel, index])) input.blur();
      }
    });
    input.addEventListener('keyup', own);
    input.addEventListener('keypress', own);
    layer.appendChild(input);
    return input;
  }

  // The game's fields after a frame: {panel, kind, fields: [{x, y, w, h, font, text, hint, color,
  // hintColor, limit, focused}]} (a panel of 0: none).
  hoglet.fields = function (now) {
    var before = shown;
    shown = now;
    var samePanel = now.panel !== 0 && now.panel === before.panel;
    now.fields.forEach(function (field, i) {
      var input = inputs[i] || (inputs[i] = make(i));
      var was = samePanel ? before.fields[i] : null;
      if (!input.composing && input.value !== field.text) input.value = field.text;
      input.placeholder = field.hint;
      input.style.color = field.color;
      input.style.setProperty('--hint', field.hintColor);
      // A code: capitals on a phone's keyboard; a name as it is typed.
      input.setAttribute('autocapitalize', now.kind === 'code' ? 'characters' : 'off');
      input.hidden = false;
      place(input, field);
      if (field.focused && !(was && was.focused) && document.activeElement !== input) input.focus({preventScroll: true});
      if (!field.focused && was && was.focused && document.activeElement === input) input.blur();
    });
    for (var i = now.fields.length; i < inputs.length; i++) {
      if (inputs[i].hidden) continue;
      if (document.activeElement === inputs[i]) inputs[i].blur();
      inputs[i].hidden = true;
      inputs[i].value = '';
    }
  };

  function relayout() {
    shown.fields.forEach(function (field, i) { if (inputs[i]) place(inputs[i], field); });
  }
  window.addEventListener('resize', relayout);
  window.addEventListener('orientationchange', relayout);
})();
