#version 330 core
// Sprites behind the background (depth 11 and more): the background pass covers them
// where it is opaque.

noperspective in vec2 screen;
noperspective in vec2 inCell;
noperspective in vec2 atlas;
flat in float brightness;
flat in float depth;

uniform sampler2D textureb;
uniform usampler1D flagsSP1;

out vec4 colour;

// A fragment on the edge between two cells (a window size that is no multiple of
// 256x240) belongs to one of them: its NES pixel and its texel come from where it
// lies in its own cell, never from the neighbour's.
ivec2 nesPixel() {
    vec2 cellCorner = floor(screen - inCell * vec2(8.0, 1.0) + 0.5);
    return ivec2(cellCorner) + ivec2(int(clamp(floor(inCell.x * 8.0), 0.0, 7.0)), 0);
}

vec4 cellTexel(sampler2D atlasTexture, vec2 perCell) {
    vec2 size = vec2(textureSize(atlasTexture, 0));
    vec2 texels = atlas * size;
    vec2 corner = texels - inCell * perCell;
    vec2 low = min(corner, corner + perCell) + 0.01, high = max(corner, corner + perCell) - 0.01;
    return texture(atlasTexture, clamp(texels, low, high) / size);
}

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

void main() {
    // Texels per cell, from the derivatives while every fragment of the quad runs.
    vec2 texels = atlas * vec2(textureSize(textureb, 0));
    vec2 perCell = vec2(dFdx(texels.x) / dFdx(inCell.x), dFdy(texels.y) / dFdy(inCell.y));
    if (depth < 10.5) discard;
    ivec2 pixel = nesPixel();
    uint lineFlags = texelFetch(flagsSP1, pixel.y, 0).r;
    if (pixel.x < 8 && (lineFlags & 2u) == 0u) discard;
    vec4 texel = cellTexel(textureb, perCell);
    if (texel.a == 0.0) discard;
    colour = ruleColour(texel, brightness, lineFlags);
}
