// For the focus tests: hides the overview the shell opens at start and activates, on request over
// the session bus, the window of a class once the shell shows the expected number of windows whose
// class starts with a prefix (a window that opens later would take the focus).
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
        if (this._started)
            Main.layoutManager.disconnect(this._started);
    }

    Activate(wmClass, classPrefix, windows) {
        const ours = global.get_window_actors().map(actor => actor.meta_window)
            .filter(window => (window.get_wm_class() || '').startsWith(classPrefix));
        const window = ours.length === windows ? ours.find(candidate => candidate.get_wm_class() === wmClass) : null;
        if (window)
            Main.activateWindow(window);
        return !!window;
    }
}

function init() {
    return new TestDriver();
}
