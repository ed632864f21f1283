// For the focus tests: hides the overview the shell opens at start and activates, on request over
// the session bus, the window of a class once the expected number of windows whose class starts
// with a prefix have been shown (the shell gives a window the focus as it first shows it, so an
// activation before then would be undone).
const { Gio } = imports.gi;
const Main = imports.ui.main;

const INTERFACE = `<node>
  <interface name="org.qv742.Test.GnomeShell">
    <method name="Activate">
      <arg type="s" direction="in" name="wmClass"/>
      <arg type="s" direction="in" name="classPrefix"/>
      <arg type="u" direction="in" name="windows"/>
      <arg type="b" direction="out" name="activated"/>
    </method>
  </interface>
</node>`;

class TestDriver {
    enable() {
        this._shown = new Set();
        this._created = global.display.connect('window-created', (display, window) => {
            window.connect('shown', () => this._shown.add(window));
            window.connect('unmanaged', () => this._shown.delete(window));
        });
        this._exported = Gio.DBusExportedObject.wrapJSObject(INTERFACE, this);
        this._exported.export(Gio.DBus.session, '/org/qv742/Test/GnomeShell');
        this._name = Gio.bus_own_name_on_connection(Gio.DBus.session, 'org.qv742.Test.GnomeShell',
            Gio.BusNameOwnerFlags.NONE, null, null);
        if (Main.layoutManager._startingUp)
            this._started = Main.layoutManager.connect('startup-complete', () => Main.overview.hide());
        else
            Main.overview.hide();
    }

    disable() {
        Gio.bus_unown_name(this._name);
        this._exported.unexport();
        global.display.disconnect(this._created);
        if (this._started)
            Main.layoutManager.disconnect(this._started);
    }

    Activate(wmClass, classPrefix, windows) {
        const ours = [...this._shown].filter(window => (window.get_wm_class() || '').startsWith(classPrefix));
        const window = ours.length === windows ? ours.find(candidate => candidate.get_wm_class() === wmClass) : null;
        if (window)
            Main.activateWindow(window);
        return !!window;
    }
}

function init() {
    return new TestDriver();
}
