#version 330 core
// Background pixels: each fragment finds its line, its cell on the line (the line's
// fine-X scroll moves the cells left) and that cell's texcoords in the texcoord buffer.
// Transparent texels and the masked left column let the sprites behind and the clear
// colour show, and so does a line whose scroll is 255 (no background).

noperspective in vec2 screen;  // NES pixels, y downwards

uniform sampler2D textureb;
uniform usampler1D xOffset;
uniform usampler1D flags;
// The texcoord buffer as floats: per cell six vertices of (u, v, brightness), vertex 0
// top-left, vertex 2 bottom-right.
uniform samplerBuffer cells;

out vec4 colour;

// The colour rule, in the integers the software picture uses: brightness in 1/256
// steps, then greyscale (R + G + B + 1) / 3, then each emphasis bit dims the other two
// channels by 3/4.
const int emphasisScale[3] = int[3](16, 12, 9);

vec4 ruleColour(vec4 texel, float brightness, uint flags) {
    ivec3 v = ivec3(floor(texel.rgb * 255.0 + 0.5));
    int factor = int(floor(clamp(brightness, 0.0, 16.0) * 256.0 + 0.5));
    v = min((v * factor + 128) >> 8, ivec3(255));
    if ((flags & 32u) != 0u) v = ivec3((v.r + v.g + v.b + 1) / 3);
    int red = int(flags >> 2u) & 1, green = int(flags >> 3u) & 1, blue = int(flags >> 4u) & 1;
    v = v * ivec3(emphasisScale[green + blue], emphasisScale[red + blue], emphasisScale[red + green]) / 16;
    return vec4(vec3(v) / 255.0, texel.a);
}

// Where t (0-1 across the cell) falls between two texel edges, kept a hair inside them
// so that no fragment reads the neighbour's texels.
int texelBetween(float from, float to, float t) {
    float at = clamp(mix(from, to, t), min(from, to) + 0.01, max(from, to) - 0.01);
    return int(floor(at));
}

void main() {
    int line = clamp(int(screen.y), 0, 239);
    uint offset = texelFetch(xOffset, line, 0).r;
    if (offset == 255u) discard;
    int x = clamp(int(screen.x), 0, 255);
    uint lineFlags = texelFetch(flags, line, 0).r;
    if (x < 8 && (lineFlags & 1u) == 0u) discard;

    int cell = (x + int(offset)) >> 3;
    int first = (line * 33 + cell) * 18;
    float uLeft = texelFetch(cells, first).r;
    if (uLeft < -0.5) discard;  // a cell no tile was drawn into (u = -1)
    float vTop = texelFetch(cells, first + 1).r;
    float brightness = texelFetch(cells, first + 2).r;
    float uRight = texelFetch(cells, first + 6).r;
    float vBottom = texelFetch(cells, first + 7).r;

    vec2 size = vec2(textureSize(textureb, 0));
    vec2 inCell = clamp(vec2((screen.x + float(offset) - float(8 * cell)) / 8.0, screen.y - float(line)), 0.0, 1.0);
    ivec2 texel = ivec2(texelBetween(uLeft * size.x, uRight * size.x, inCell.x),
                        texelBetween(vTop * size.y, vBottom * size.y, inCell.y));
    vec4 value = texelFetch(textureb, texel, 0);
    if (value.a == 0.0) discard;
    colour = ruleColour(value, brightness, lineFlags);
}
