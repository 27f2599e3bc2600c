#version 330 core
// Sprite rows: one NES pixel high and eight wide, depth 1-8 in front of the background
// and 11-18 behind it (1 + or 11 + the sprite's slot). Each row is six vertices:
// top-left, top-right, bottom-right, bottom-right, bottom-left, top-left.

in vec3 position;   // x, y = minus the line or minus the line minus 1, depth
in vec3 textCoord;  // atlas u, v, brightness

noperspective out vec2 screen;  // NES pixels, y downwards
noperspective out vec2 inCell;  // 0-1 across the row's eight pixels and down its line
noperspective out vec2 atlas;
flat out float brightness;
flat out float depth;

const vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0),
                                vec2(1.0, 1.0), vec2(0.0, 1.0), vec2(0.0, 0.0));

void main() {
    inCell = corners[gl_VertexID % 6];
    screen = vec2(position.x, -position.y);
    atlas = textCoord.xy;
    brightness = textCoord.z;
    depth = position.z;
    gl_Position = vec4(screen.x / 128.0 - 1.0, 1.0 - screen.y / 120.0, position.z / 32.0, 1.0);
}
