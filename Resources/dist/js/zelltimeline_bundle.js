// Stand-in for the page's script, which is built outside this project: enough of the page's
// application for a timeline's data to show as a list of its events, each with its date text
// and its children below it. Every other call of the application does nothing.
(function () {
    "use strict";

    // The data travels as Base64 of UTF-8 JSON.
    function decodeData(base64) {
        var binary = window.atob(base64);
        var bytes = new Uint8Array(binary.length);
        for (var i = 0; i < binary.length; ++i)
            bytes[i] = binary.charCodeAt(i);
        return JSON.parse(new TextDecoder("utf-8").decode(bytes));
    }

    // Display ids ("1", "1.2", "1.10") number the events in their order on the time axis.
    function byDisplayId(a, b) {
        var left = String(a.displayId || "").split(".");
        var right = String(b.displayId || "").split(".");
        for (var i = 0; i < Math.max(left.length, right.length); ++i) {
            var difference = (Number(left[i]) || 0) - (Number(right[i]) || 0);
            if (difference !== 0)
                return difference;
        }
        return 0;
    }

    function textElement(tag, className, text) {
        var element = document.createElement(tag);
        element.className = className;
        element.textContent = text || "";
        return element;
    }

    function eventList(events) {
        var list = document.createElement("ul");
        events.slice().sort(byDisplayId).forEach(function (event) {
            var item = document.createElement("li");
            item.className = "event";
            item.appendChild(textElement("span", "title", event.title));
            item.appendChild(textElement("span", "date", event.dateString));
            if (event.childUpdates && event.childUpdates.length)
                item.appendChild(eventList(event.childUpdates));
            list.appendChild(item);
        });
        return list;
    }

    function TimelineApplication(container) {
        this.container = container;
        this.timelineView = new Proxy({}, { get: function () { return function () {}; } });
    }

    TimelineApplication.prototype.loadNewData = function (base64) {
        if (!this.container)
            return;
        var data = decodeData(base64);
        this.container.textContent = "";
        this.container.appendChild(eventList(data.eventUpdates || []));
    };

    window.buildApp = function () {
        var application = new TimelineApplication(document.getElementById("timeline"));
        window.mainApp = new Proxy(application, {
            get: function (target, name) {
                return name in target ? target[name] : function () {};
            }
        });
        return window.mainApp;
    };
    window.configureWebExport = function () {};
})();
