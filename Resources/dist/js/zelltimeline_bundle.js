// Stand-in for the page's script: it lists the exported events so the export opens in a browser.
window.buildApp = function () {
    var container = document.getElementById("timeline");
    if (!container || typeof loadTimelineData !== "function")
        return;
    var data = loadTimelineData();
    var list = document.createElement("ul");
    (data && data.events ? data.events : []).forEach(function (event) {
        var item = document.createElement("li");
        item.textContent = event.title || "";
        list.appendChild(item);
    });
    container.appendChild(list);
};
