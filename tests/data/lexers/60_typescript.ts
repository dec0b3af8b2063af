// A TypeScript sample.
import { Component } from "@angular/core";

/** Documentation comment
 * over lines. */
export interface Options {
  readonly name: string;
  size?: number;
  tags: Array<string>;
}

type Mapper<T> = (value: T, index: number) => T;

enum Colour { Red = 1, Green = 0x2, Blue = 0b11 }

@Component({ selector: 'app-root', template: `<p>${'{'}title}</p>` })
export class App<T extends object> implements Options {
  readonly name = "app";
  size = 10.5e2;
  tags: string[] = [];
  private cache = new Map<string, unknown>();

  constructor(private readonly service: Service) {}

  async load(url: string): Promise<void> {
    const re = /^https?:\/\/[a-z.]+\/[^\s]*$/gi;
    const ratio = this.size / 2 / 3;
    if (!re.test(url)) throw new Error(`bad url: ${url}`);
    const data = (await fetch(url)) as unknown as Record<string, number>;
    for (const [k, v] of Object.entries(data)) {
      this.cache.set(k, v ?? null);
    }
    return void 0;
  }
}

const big = 123n;
let x: number | undefined = undefined;
x ??= 5;
function isString(v: unknown): v is string { return typeof v === 'string'; }
