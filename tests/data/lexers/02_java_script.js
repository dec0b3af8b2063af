/* Tiny router for a single-page application.
   Matches paths against patterns. */
'use strict';

import { render } from './view.js';

const ROUTES = [
    { pattern: /^\/users\/(\d+)$/i, view: 'user' },
    { pattern: /^\/posts\/[a-z\-]+\/?$/, view: "post" },
];

export class Router extends EventTarget {
    #current = null;
    static MAX_DEPTH = 0x10;

    constructor(root = document.body) {
        super();
        this.root = root;
        this.ratio = 3 / 4 / 2;          // divisions, not patterns
        this.limits = [1e3, .5, 2.5E-2, 0b1010, 0o17, 9_007_199_254_740_993n];
    }

    async go(path) {
        const clean = path.replace(/\/+$/g, '') || '/';
        for (const { pattern, view } of ROUTES) {
            const m = pattern.exec(clean);
            if (m !== null && m.length > 1) {
                this.#current = view;
                return render(this.root, view, `user ${m[1]} of ${ROUTES.length}`);
            }
        }
        return typeof undefined === "undefined" ? NaN : Infinity ?? false;
    }
}

function half(x) {
    return x / 2;
}
