#version 330 core
// Background cells: one NES pixel high and eight wide, moved left by their line's
// fine-X scroll; a line whose scroll is 255 has no background.

in vec3 position;   // x, y = minus the line (top edge) or minus the line minus 1, corner 0-3
in vec3 textCoord;  // atlas u, v, brightness

uniform usampler1D xOffset;

noperspective out vec2 screen;  // NES pixels, y downwards
noperspective out vec2 inCell;  // 0-1 across the cell's eight pixels and down its line
noperspective out vec2 atlas;
flat out float brightness;

void main() {
    int corner = int(position.z);  // top-left, top-right, bottom-right, bottom-left
    inCell = vec2(corner == 1 || corner == 2 ? 1.0 : 0.0, corner >= 2 ? 1.0 : 0.0);
    int line = int(-position.y) - int(inCell.y);
    uint offset = texelFetch(xOffset, line, 0).r;
    atlas = textCoord.xy;
    brightness = textCoord.z;
    if (offset == 255u) {
        // Every corner of the cell at one point outside the picture: nothing is drawn.
        screen = vec2(0.0);
        gl_Position = vec4(-2.0, -2.0, 0.0, 1.0);
        return;
    }
    screen = vec2(position.x - float(offset), -position.y);
    gl_Position = vec4(screen.x / 128.0 - 1.0, 1.0 - screen.y / 120.0, 0.0, 1.0);
}
