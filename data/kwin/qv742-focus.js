// Loaded into KWin by QV742 Core: tells the program which application has the focus, so that the
// profile linked to it is selected. Plasma 6 names the signal windowActivated, Plasma 5 clientActivated.
function report(window) {
    if (!window)
        return;
    const resourceClass = String(window.resourceClass || "");
    const appId = String(window.desktopFileName || resourceClass);
    const instance = resourceClass !== appId ? resourceClass : String(window.resourceName || "");
    // The process id as text: numbers would reach the bus as doubles.
    const pid = window.pid > 0 ? String(window.pid) : "";
    if (appId)
        callDBus("org.qv742.Core", "/org/qv742/Core/Focus", "org.qv742.Core.Focus", "WindowActivated",
                 appId, instance, pid, String(window.caption || ""));
}

if (workspace.windowActivated) {
    workspace.windowActivated.connect(report);
    report(workspace.activeWindow);
} else {
    workspace.clientActivated.connect(report);
    report(workspace.activeClient);
}
