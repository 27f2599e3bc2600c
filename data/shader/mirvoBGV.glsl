#version 330 core
// The background as one rectangle over the whole picture: the first cell (line 0,
// column 0) is stretched over it and every other cell collapses to a point. A software
// rasterizer pays for every triangle, and 15,840 thin ones cost it far more than the
// fragments do; each fragment finds its own line and cell (mirvoBGF.glsl).

in vec3 position;   // x, y = minus the line (top edge) or minus the line minus 1, corner 0-3
in vec3 textCoord;  // atlas u, v, brightness: the fragments read them from the buffer itself

noperspective out vec2 screen;  // NES pixels, y downwards

void main() {
    int corner = int(position.z);  // top-left, top-right, bottom-right, bottom-left
    vec2 unit = vec2(corner == 1 || corner == 2 ? 1.0 : 0.0, corner >= 2 ? 1.0 : 0.0);
    vec2 cellCorner = vec2(position.x, -position.y) - unit * vec2(8.0, 1.0);
    screen = unit * vec2(256.0, 240.0);
    gl_Position = cellCorner == vec2(0.0) ? vec4(unit.x * 2.0 - 1.0, 1.0 - unit.y * 2.0, 0.0, 1.0)
                                          : vec4(0.0, 0.0, 0.0, 1.0);
}
