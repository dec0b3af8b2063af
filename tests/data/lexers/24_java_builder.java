/*
 * Order book of a small exchange simulator.
 */
package org.example.market;

import java.util.*;
import java.util.function.Predicate;

/**
 * Keeps bids and asks sorted by price.
 * @author nobody
 */
@SuppressWarnings("unchecked")
public final class OrderBook<T extends Order> implements Iterable<T> {
    private static final long MAX_VOLUME = 9_000_000_000L;
    private static final int MASK = 0xFF_FF, FLAGS = 0b1011, OCTAL = 0755;
    private final double tick = 0.01, scale = 1e-3, huge = 6.022E23d, hexf = 0x1.0p-2;
    private final float ratio = 2.5f;
    private final char sep = ';', tab = '\t', quote = '\'';
    /**/
    private final List<T> orders = new ArrayList<>();

    record Level(double price, long volume) { }

    enum Side { BUY, SELL }

    @Override
    public Iterator<T> iterator() {
        return orders.iterator();
    }

    // Adds an order, rejecting empty ones.
    public synchronized boolean add(T order) throws IllegalStateException {
        if (order == null || order.volume() <= 0) {
            return false;
        }
        String report = """
            Order accepted:
              "%s" at %.2f
            """.formatted(order.id(), order.price());
        for (int i = 0; i < orders.size(); i++) {
            if (orders.get(i).price() > order.price()) {
                orders.add(i, order);
                return true;
            }
        }
        Predicate<T> big = o -> o.volume() >>> 10 != 0;
        return orders.add(order) && !report.isEmpty() && "x\"y".length() > 0;
    }
}
