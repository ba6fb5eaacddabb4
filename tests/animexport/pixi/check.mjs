// Loads sprite-sheet JSON files exported by Quillmere with PixiJS's own Spritesheet parser, as a
// game built on PixiJS loads them, and prints on stdout, as JSON, what PixiJS made of them: every
// texture's frame rectangle, original size and default anchor, and every animation's textures by
// their frame keys. Usage: node check.mjs OUT.json [OUT-2.json ...]
//
// PixiJS is a browser library; parsing a sprite sheet needs none of the browser, but importing it
// reads the browser's navigator on the way (node 20 has none). The shim gives node that, nothing more.
import { readFileSync } from 'node:fs';

globalThis.navigator ??= { userAgent: 'node' };

const { Spritesheet, Texture, TextureSource } = await import('pixi.js');

const textures = {};
const animations = {};
for (const path of process.argv.slice(2)) {
    const data = JSON.parse(readFileSync(path, 'utf8'));
    // The atlas picture itself is not needed to parse: a source of its size stands in for it.
    const source = new TextureSource({ width: data.meta.size.w, height: data.meta.size.h, resolution: 1 });
    const sheet = new Spritesheet(new Texture({ source }), data);
    await sheet.parse();
    const keyOf = new Map(Object.entries(sheet.textures).map(([key, texture]) => [texture, key]));
    for (const [key, texture] of Object.entries(sheet.textures)) {
        const { x, y, width, height } = texture.frame;
        textures[key] = {
            frame: { x, y, w: width, h: height },
            orig: { w: texture.orig.width, h: texture.orig.height },
            anchor: texture.defaultAnchor ? { x: texture.defaultAnchor.x, y: texture.defaultAnchor.y } : null,
        };
    }
    for (const [name, list] of Object.entries(sheet.animations)) animations[name] = list.map((t) => keyOf.get(t) ?? null);
}
process.stdout.write(JSON.stringify({ textures, animations }) + '\n');
