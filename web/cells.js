// @ts-check
// The assigned elements of an array at a pause, as the variables panel reads them. Arrays may
// hold a million elements, so their indices stand in one typed array and their texts in one
// string, as the worker sends them: a pause costs a few objects, not one per element. Elements
// stand in ascending order of their indices (row-major for a table).

export class Cells {
    /**
     * @param {number} rank 1 for a one-dimensional array, 2 for a table
     * @param {Float64Array} [index] each element's indices, `rank` numbers each
     * @param {string} [text] the elements' texts one after another
     * @param {Float64Array} [ends] where each element's text ends in `text`
     */
    constructor(rank, index = new Float64Array(0), text = '', ends = new Float64Array(0)) {
        this.rank = rank;
        this.index = index;
        this.text = text;
        this.ends = ends;
        /** Texts changed in place since `text` was put together, by position. */
        /** @type {Map<number, string>} */
        this.changed = new Map();
    }

    /**
     * Elements as the worker sends them: indices, and texts of the given lengths one after another.
     * @param {number} rank
     * @param {Float64Array} index
     * @param {ArrayLike<number>} lengths
     * @param {string} text
     */
    static sent(rank, index, lengths, text) {
        const ends = new Float64Array(lengths.length);
        let end = 0;
        for (let k = 0; k < lengths.length; k++) ends[k] = end += lengths[k];
        return new Cells(rank, index, text, ends);
    }

    /**
     * Elements listed as [i, text] or [i, j, text], in ascending order.
     * @param {number} rank
     * @param {Array<Array<number|string>>} elements
     */
    static of(rank, elements) {
        const index = Float64Array.from(elements.flatMap((e) => /** @type {number[]} */ (e.slice(0, rank))));
        const texts = elements.map((e) => String(e[rank]));
        return Cells.sent(rank, index, texts.map((t) => t.length), texts.join(''));
    }

    /**
     * Indices alone, as the list of the elements that changed at a pause: `search` finds them.
     * @param {number} rank
     * @param {Float64Array} index
     */
    static indicesOnly(rank, index) {
        return new Cells(rank, index, '', new Float64Array(index.length / rank));
    }

    /**
     * The indices of the elements changed or new in `index` and those gone in `removed`, each
     * list ascending, as one ascending list.
     * @param {number} rank
     * @param {Float64Array} index
     * @param {Float64Array} removed
     */
    static touched(rank, index, removed) {
        if (removed.length === 0) return Cells.indicesOnly(rank, index);
        const merged = new Float64Array(index.length + removed.length);
        let a = 0;
        let b = 0;
        let q = 0;
        while (a < index.length || b < removed.length) {
            const fromIndex = b >= removed.length || (a < index.length && compareAt(index, a, removed, b, rank) < 0);
            for (let d = 0; d < rank; d++) merged[q++] = fromIndex ? index[a + d] : removed[b + d];
            if (fromIndex) a += rank;
            else b += rank;
        }
        return Cells.indicesOnly(rank, merged);
    }

    /**
     * The indices at which `after` differs from `before`: texts changed, elements new and gone.
     * @param {Cells} before
     * @param {Cells} after of the same rank
     */
    static differences(before, after) {
        const rank = after.rank;
        /** @type {number[]} */
        const found = [];
        let p = 0;
        let q = 0;
        while (p < before.length || q < after.length) {
            const order = p >= before.length ? 1 : q >= after.length ? -1 : compareAt(before.index, p * rank, after.index, q * rank, rank);
            if (order < 0) {
                for (let d = 0; d < rank; d++) found.push(before.index[p * rank + d]);
                p++;
            } else if (order > 0) {
                for (let d = 0; d < rank; d++) found.push(after.index[q * rank + d]);
                q++;
            } else {
                if (!sameText(before, p, after, q)) for (let d = 0; d < rank; d++) found.push(after.index[q * rank + d]);
                p++;
                q++;
            }
        }
        return Cells.indicesOnly(rank, Float64Array.from(found));
    }

    get length() {
        return this.ends.length;
    }

    /**
     * Index `d` (0-based) of the element at position k.
     * @param {number} k
     * @param {number} d
     */
    indexAt(k, d) {
        return this.index[k * this.rank + d];
    }

    /** @param {number} k */
    textAt(k) {
        return this.changed.get(k) ?? this.text.slice(k > 0 ? this.ends[k - 1] : 0, this.ends[k]);
    }

    /** The elements as [i, text] or [i, j, text] lists (for tests and for the page's records). */
    elements() {
        return Array.from({ length: this.length }, (_, k) => [...this.index.subarray(k * this.rank, (k + 1) * this.rank), this.textAt(k)]);
    }

    toJSON() {
        return this.elements();
    }

    /**
     * Position of the element whose indices are keys[at..at+rank), or −(insertion point) − 1.
     * @param {ArrayLike<number>} keys
     * @param {number} at
     */
    search(keys, at) {
        let low = 0;
        let high = this.length - 1;
        while (low <= high) {
            const mid = (low + high) >> 1;
            let order = 0;
            for (let d = 0; d < this.rank && order === 0; d++) order = this.index[mid * this.rank + d] - keys[at + d];
            if (order === 0) return mid;
            if (order < 0) low = mid + 1;
            else high = mid - 1;
        }
        return -low - 1;
    }

    /**
     * Brings the elements up to date with what changed since the last pause: changed texts in
     * place, new elements at their places, vanished ones dropped.
     * @param {Float64Array} index indices of the changed or new elements, ascending
     * @param {ArrayLike<number>} lengths their texts' lengths
     * @param {string} text their texts one after another
     * @param {ArrayLike<number>} removed indices of the elements no longer assigned
     */
    update(index, lengths, text, removed) {
        const rank = this.rank;
        /** @type {Array<{ before: number, at: number, text: string }>} */
        const added = [];
        let t = 0;
        for (let e = 0; e < lengths.length; e++) {
            const piece = text.slice(t, (t += lengths[e]));
            const found = this.search(index, e * rank);
            if (found >= 0) this.changed.set(found, piece);
            else added.push({ before: -found - 1, at: e * rank, text: piece });
        }
        /** @type {Set<number>} */
        const gone = new Set();
        for (let r = 0; r + rank <= removed.length; r += rank) {
            const found = this.search(removed, r);
            if (found >= 0) gone.add(found);
        }
        if (added.length > 0 || gone.size > 0) this.rebuild(added, gone, index);
    }

    /**
     * Puts the elements together again with some added and some dropped. Runs of elements that
     * stay as they were keep their text as one piece of the old one.
     * @param {Array<{ before: number, at: number, text: string }>} added ascending
     * @param {Set<number>} gone positions
     * @param {Float64Array} addedIndex where `added[].at` points
     */
    rebuild(added, gone, addedIndex) {
        const rank = this.rank;
        const count = this.length + added.length - gone.size;
        const index = new Float64Array(count * rank);
        const ends = new Float64Array(count);
        /** @type {string[]} */
        const pieces = [];
        let q = 0;
        let end = 0;
        let runFrom = -1;
        /** @param {ArrayLike<number>} keys @param {number} at @param {number} length */
        const put = (keys, at, length) => {
            for (let d = 0; d < rank; d++) index[q * rank + d] = keys[at + d];
            ends[q++] = end += length;
        };
        /** @param {number} upTo */
        const closeRun = (upTo) => {
            if (runFrom >= 0) pieces.push(this.text.slice(runFrom, upTo));
            runFrom = -1;
        };
        let a = 0;
        for (let p = 0; p <= this.length; p++) {
            const start = p > 0 ? this.ends[p - 1] : 0;
            for (; a < added.length && added[a].before === p; a++) {
                closeRun(start);
                pieces.push(added[a].text);
                put(addedIndex, added[a].at, added[a].text.length);
            }
            if (p === this.length) {
                closeRun(start);
                break;
            }
            const changed = this.changed.get(p);
            if (gone.has(p) || changed !== undefined) {
                closeRun(start);
                if (changed !== undefined && !gone.has(p)) {
                    pieces.push(changed);
                    put(this.index, p * rank, changed.length);
                }
                continue;
            }
            if (runFrom < 0) runFrom = start;
            put(this.index, p * rank, this.ends[p] - start);
        }
        this.index = index;
        this.ends = ends;
        this.text = pieces.join('');
        this.changed.clear();
    }
}

/**
 * Order of the indices a[i..i+rank) and b[j..j+rank): negative, zero or positive.
 * @param {ArrayLike<number>} a
 * @param {number} i
 * @param {ArrayLike<number>} b
 * @param {number} j
 * @param {number} rank
 */
function compareAt(a, i, b, j, rank) {
    for (let d = 0; d < rank; d++) if (a[i + d] !== b[j + d]) return a[i + d] - b[j + d];
    return 0;
}

/**
 * Whether element p of `a` and element q of `b` have the same text, without cutting texts out
 * of the long strings (a whole listing of a million elements is compared at a pause).
 * @param {Cells} a
 * @param {number} p
 * @param {Cells} b
 * @param {number} q
 */
function sameText(a, p, b, q) {
    const changedA = a.changed.get(p);
    const changedB = b.changed.get(q);
    if (changedA !== undefined || changedB !== undefined) return a.textAt(p) === b.textAt(q);
    const startA = p > 0 ? a.ends[p - 1] : 0;
    const startB = q > 0 ? b.ends[q - 1] : 0;
    const length = a.ends[p] - startA;
    if (b.ends[q] - startB !== length) return false;
    for (let c = 0; c < length; c++) if (a.text.charCodeAt(startA + c) !== b.text.charCodeAt(startB + c)) return false;
    return true;
}
