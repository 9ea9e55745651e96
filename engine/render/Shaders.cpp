#include "engine/render/Shaders.h"

#include <epoxy/gl.h>

#include <vector>

namespace kal::render {

const char* SceneVertexShaderBody() {
    return R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec3 vWorld;
#ifdef COLORED
flat out vec4 vColor;
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
#ifdef COLORED
    vColor = aColor;
#endif
    vNormal = uNormalMatrix * aNormal;
#ifdef TEXTURED
    vUv = aUv;
#endif
    gl_Position = uViewProj * world;
}
)";
}

// Ambient light blends the three colours by the normal's height; one directional light adds a
// diffuse term, and up to kMaxDrawLights point or spot lights add theirs (each fading to nothing
// at its range, a spot's edge softened over the outer fifth of its cone); linear fog by distance
// from the eye. Picture rows are stored top first, so v is
// flipped when sampling. The vertex colour multiplies the material's; it is flat (one value per
// triangle, the last corner's), which is what the static batches give and is cheaper to shade;
// meshes without colours use the variant without it (white).
const char* SceneFragmentShaderBody() {
    return R"(
in vec3 vNormal;
in vec3 vWorld;
#ifdef COLORED
flat in vec4 vColor;
#else
const vec4 vColor = vec4(1.0);
#endif
#ifdef TEXTURED
in vec2 vUv;
#endif
uniform sampler2D uTex;
uniform vec4 uColor;
uniform float uUnlit;
uniform vec3 uSky;
uniform vec3 uEquator;
uniform vec3 uGround;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uCameraPos;
uniform vec3 uFog;
uniform vec3 uFogColor;
// Point and spot lights: position and 1 / range; colour times intensity; a spot's direction and
// the cosines of its cone's half angle and of the inner four fifths of it (a point light: -2, -1).
#ifdef LIGHTS
uniform int uLightCount;
uniform vec4 uLightPos[MAX_LIGHTS];
uniform vec3 uLightTint[MAX_LIGHTS];
uniform vec4 uLightSpot[MAX_LIGHTS];
uniform vec2 uLightCone[MAX_LIGHTS];
#endif
out vec4 fragColor;
void main() {
#ifdef TEXTURED
    vec4 albedo = texture(uTex, vec2(vUv.x, 1.0 - vUv.y)) * uColor * vColor;
#else
    vec4 albedo = uColor * vColor;
#endif
    vec3 n = normalize(vNormal);
    vec3 ambient = n.y >= 0.0 ? mix(uEquator, uSky, n.y) : mix(uEquator, uGround, -n.y);
    vec3 light = ambient + uLightColor * max(dot(n, -uLightDir), 0.0);
#ifdef LIGHTS
    for (int i = 0; i < uLightCount; ++i) {
        vec3 toLight = uLightPos[i].xyz - vWorld;
        float d = length(toLight);
        float x = d * uLightPos[i].w;
        // Beyond its reach: the software driver then skips the rest for whole blocks of pixels.
        if (x >= 1.0) continue;
        vec3 l = toLight / max(d, 0.0001);
        float fade = (1.0 - x * x) * (1.0 - x * x);
        float cone = smoothstep(uLightCone[i].x, uLightCone[i].y, dot(-l, uLightSpot[i].xyz));
        light += uLightTint[i] * (max(dot(n, l), 0.0) * fade * cone);
    }
#endif
    vec3 lit = albedo.rgb * light;
    vec3 color = mix(lit, albedo.rgb, uUnlit);
    if (uFog.z > 0.5) {
        float d = distance(vWorld, uCameraPos);
        float f = clamp((uFog.y - d) / max(uFog.y - uFog.x, 0.0001), 0.0, 1.0);
        color = mix(uFogColor, color, f);
    }
    fragColor = vec4(min(color, vec3(1.0)), albedo.a);
}
)";
}

// The edge filter over the finished 3D view (fast approximate anti-aliasing): where the luma of
// a pixel's corners differs enough, it blends along the edge's direction; flat areas keep their
// pixel as it is. One triangle covers the view (corners from gl_VertexID, no vertex buffer).
const char* EdgeFilterVertexShaderBody() {
    return R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
}

// Green stands for luma (the eye's most sensitive channel; saves the weighting per tap), and the
// blend along the edge takes two taps: on software GL every tap costs much.
const char* EdgeFilterFragmentShaderBody() {
    return R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;
out vec4 fragColor;
void main() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(uScene, 0) - 1;
    vec3 m = texelFetch(uScene, at, 0).rgb;
    float nw = texelFetch(uScene, min(at + ivec2(-1, 1), last) * ivec2(at.x > 0, 1), 0).g;
    float ne = texelFetch(uScene, min(at + ivec2(1, 1), last), 0).g;
    float sw = texelFetch(uScene, max(at + ivec2(-1, -1), ivec2(0)), 0).g;
    float se = texelFetch(uScene, max(min(at + ivec2(1, -1), last), ivec2(0)), 0).g;
    float lo = min(m.g, min(min(nw, ne), min(sw, se)));
    float hi = max(m.g, max(max(nw, ne), max(sw, se)));
    if (hi - lo < max(0.05, hi * 0.125)) {
        fragColor = vec4(m, 1.0);
        return;
    }
    vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
    vec3 a = 0.5 * (texture(uScene, vUv - dir * (1.0 / 6.0)).rgb + texture(uScene, vUv + dir * (1.0 / 6.0)).rgb);
    fragColor = vec4(a, 1.0);
}
)";
}

unsigned int BuildEdgeFilter(bool es, std::string& error) {
    const std::string header =
        es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
    return LinkProgram(header + EdgeFilterVertexShaderBody(), header + EdgeFilterFragmentShaderBody(), error);
}

std::string ShaderHeader(bool es, bool textured, bool lights, bool colored) {
    std::string h = es ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
    h += "#define MAX_LIGHTS " + std::to_string(kMaxDrawLights) + "\n";
    if (textured) h += "#define TEXTURED 1\n";
    if (lights) h += "#define LIGHTS 1\n";
    if (colored) h += "#define COLORED 1\n";
    return h;
}

namespace {

GLuint Compile(GLenum kind, const std::string& source, std::string& error) {
    GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> logText(static_cast<size_t>(std::max(1, length)));
        glGetShaderInfoLog(s, length, nullptr, logText.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + logText.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

unsigned int LinkProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char logText[1024] = {};
        glGetProgramInfoLog(p, sizeof logText, nullptr, logText);
        error = std::string("shader program: ") + logText;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

unsigned int BuildProgram(bool es, bool textured, bool lights, bool colored, std::string& error) {
    const std::string header = ShaderHeader(es, textured, lights, colored);
    return LinkProgram(header + SceneVertexShaderBody(), header + SceneFragmentShaderBody(), error);
}

}  // namespace kal::render
