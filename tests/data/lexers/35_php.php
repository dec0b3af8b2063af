<!DOCTYPE html>
<!-- Guest book page -->
<html>
<body>
<?php
declare(strict_types=1);

namespace App\Guestbook;

/**
 * One entry of the guest book.
 */
final class Entry
{
    public const MAX_LENGTH = 0x200;
    private static int $count = 0;

    public function __construct(
        public readonly string $author,
        private string $text = '',
        private float $rating = 4.5e0,
    ) {
        self::$count++;   // counts every entry
    }

    #[Pure]
    public function render(): string
    {
        # escape before printing
        $safe = htmlentities($this->text, ENT_QUOTES);
        if (strlen($safe) > self::MAX_LENGTH || $this->rating < .5) {
            $safe = substr($safe, 0, 0b1000000) . "\u{2026}";
        }
        return <<<HTML
            <p class="entry">{$this->author}: $safe</p>
            HTML;
    }
}

$entries = [new Entry('Ann', "Hello \"world\""), new Entry("Bob", 'It\'s fine', 1_000)];
foreach ($entries as $i => $entry):
?>
  <div id="e<?= $i ?>"><?php echo $entry->render(); ?></div>
<?php endforeach; ?>
</body>
</html>
