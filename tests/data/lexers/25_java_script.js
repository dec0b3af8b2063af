/**
 * Counts words in a text area and shows the result.
 * @param {HTMLElement} box
 */
function countWords(box) {
    // Split on runs of white space.
    const text = box.value.trim();
    if (text === "") {
        return 0;
    }
    let words = text.split(" ").filter(w => w.length > 0);
    const label = `Words: ${words.length}`;
    document.title = label + ' (' + (words.length * 100 / 0x64) + "%)";
    return words.length;
}

/* Wire up the handler once the page is ready. */
window.addEventListener('load', async () => {
    const box = document.getElementById("input");
    const limit = 1.5e2, small = .75, flags = 0b11, big = 12345678901234567890n;
    box.oninput = () => {
        const n = countWords(box);
        box.classList.toggle("long", n > limit && !false);
    };
});
var pattern = /^[a-z]+\/\d{2}$/i, half = total / 2 / 3;
if (/\s+$/.test(line)) line = line.replace(/\s+$/g, "");
