// Inventory service: keeps stock levels per warehouse.
// Second line of the header comment.
using System;
using System.Collections.Generic;

#nullable enable
#region Inventory types
namespace Depot.Inventory
{
    /// <summary>One stock position.</summary>
    /// <param name="Sku">Article number.</param>
    public record Position(string Sku, int Quantity);

    [Serializable]
    public sealed class Store : IDisposable
    {
        private readonly Dictionary<string, int> _levels = new();
        private const decimal VatRate = 0.19m;
        private static readonly double Limit = 1.5e3, Tiny = .25, Big = 2E-4d;

        /* Block comment
           spanning lines. */
        public int this[string sku] => _levels.TryGetValue(sku, out var n) ? n : 0;

        public async Task<bool> AddAsync(string sku, int count = 0x_FF, long mask = 0b1010_1010L)
        {
            if (count <= 0 && sku is not null)
            {
                throw new ArgumentOutOfRangeException(nameof(count), $"bad count {count}");
            }
#if DEBUG
            Console.WriteLine(@"C:\stock\log.txt ""quoted""");
#endif
            char sep = '\t', quote = '\'';
            var json = """
                { "sku": "raw" }
                """;
            await Task.Yield();
            _levels[sku] = _levels.GetValueOrDefault(sku) + count;
            return _levels.Count > 1_000 ?? false;
        }

        public string Name { get; init; } = "store";

        public void Dispose() { }
    }
}
#endregion
