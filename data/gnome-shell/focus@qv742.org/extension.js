// Tells QV742 Core which application has the focus: at every focus change, and when the program
// appears on the session bus (it may start after the shell).
const { Gio, GLib, Shell } = imports.gi;

const BUS_NAME = 'org.qv742.Core';
const OBJECT_PATH = '/org/qv742/Core/Focus';
const INTERFACE = 'org.qv742.Core.Focus';

class FocusReporter {
    enable() {
        this._tracker = Shell.WindowTracker.get_default();
        this._focusHandler = global.display.connect('notify::focus-window', () => this._report());
        this._watch = Gio.bus_watch_name(Gio.BusType.SESSION, BUS_NAME, Gio.BusNameWatcherFlags.NONE,
            () => this._report(), null);
    }

    disable() {
        global.display.disconnect(this._focusHandler);
        Gio.bus_unwatch_name(this._watch);
        this._tracker = null;
    }

    _report() {
        const window = global.display.focus_window;
        if (!window)
            return;
        const wmClass = window.get_wm_class() || '';
        const app = this._tracker.get_window_app(window);
        // Windows without a desktop file get made-up ids ("window:12"); their class names them.
        const desktopId = app && !app.get_id().startsWith('window:') ? app.get_id().replace(/\.desktop$/, '') : '';
        const appId = desktopId || wmClass;
        if (!appId)
            return;
        const instance = wmClass !== appId ? wmClass : (window.get_wm_class_instance() || '');
        const pid = window.get_pid() > 0 ? String(window.get_pid()) : '';
        const args = new GLib.Variant('(ssss)', [appId, instance, pid, window.get_title() || '']);
        Gio.DBus.session.call(BUS_NAME, OBJECT_PATH, INTERFACE, 'WindowActivated', args, null,
            Gio.DBusCallFlags.NO_AUTO_START, -1, null, null);
    }
}

function init() {
    return new FocusReporter();
}
