// Draws the billboards' posters and the television's pictures from the game's own data, with the
// game's own renderer, and writes them with the catalogue the game ships:
//
//   assets/billboards/OutdoorDatabase   the shipped catalogue: {"images": [file names, in order]}
//   assets/billboards/*.png             one poster per vehicle for sale, the vehicle shop, each
//                                       neighbourhood and walk-in shop of the city, the delivery
//                                       job and the television
//   assets/pictures/world/Outdoor.png   the billboards' default picture
//   assets/pictures/world/TvSign.png    the kiosk's sign
//   assets/pictures/world/TvFrame*.png  the television screen's loop
//
// The data: the vehicle stock and its prices from the default save state, the vehicle templates,
// the city template (its streets, shops and neighbourhoods seen through the game's camera) and
// the city layout (tools/citygen/layout.json) for the names. Run after changing any of them:
//
//     cmake --build --preset default --target postergen
//     SDL_VIDEODRIVER=offscreen build/default/tools/postergen/postergen
//
// Each picture is a little scene, 3D and UI, rendered at twice its size and halved, so edges and
// letters come out smooth.
//
// Sections: scenes as data · the renderer · poster layouts · the pictures · main

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Game.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/FileIo.h"
#include "engine/platform/Picture.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiModule.h"
#include "game/save/Database.h"
#include "game/world/Atmosphere.h"

namespace kal {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// ---- scenes as data ------------------------------------------------------------------------------

json Rect(std::initializer_list<float> anchorMin, std::initializer_list<float> anchorMax,
          std::initializer_list<float> pos = {0, 0}, std::initializer_list<float> size = {0, 0},
          std::initializer_list<float> pivot = {0.5f, 0.5f}) {
    return {{"type", "RectTransform"}, {"anchorMin", anchorMin}, {"anchorMax", anchorMax},
            {"anchoredPosition", pos}, {"sizeDelta", size},      {"pivot", pivot}};
}

json Colour(float r, float g, float b, float a = 1) { return json::array({r, g, b, a}); }

json Box(const std::string& name, json rect, json colour) {
    return {{"name", name},
            {"components", json::array({rect, {{"type", "Image"}, {"color", colour}, {"raycastTarget", false}}})}};
}

json Label(const std::string& name, json rect, const std::string& text, int size, json colour, bool bold = true,
           const char* align = "MiddleLeft") {
    return {{"name", name},
            {"components", json::array({rect,
                                        {{"type", "Text"},
                                         {"text", text},
                                         {"fontSize", size},
                                         {"bold", bold},
                                         {"alignment", align},
                                         {"color", colour},
                                         {"raycastTarget", false}}})}};
}

json Overlay(json children) {
    return {{"name", "Cartaz"},
            {"components", json::array({Rect({0, 0}, {1, 1}), {{"type", "Canvas"}, {"sortingOrder", 5}}})},
            {"children", std::move(children)}};
}

json Camera(const Vec3& at, const Vec3& euler, const Color& sky, float fov = 40) {
    return {{"name", "Camera"},
            {"tag", "MainCamera"},
            {"position", {at.x, at.y, at.z}},
            {"rotation", {euler.x, euler.y, euler.z}},
            {"components", json::array({{{"type", "Camera"},
                                         {"fieldOfView", fov},
                                         {"farClipPlane", 600},
                                         {"backgroundColor", Colour(sky.r, sky.g, sky.b)}}})}};
}

json Sun(const Vec3& euler = {50, 150, 0}) {
    return {{"name", "Sol"},
            {"rotation", {euler.x, euler.y, euler.z}},
            {"components", json::array({{{"type", "Light"}, {"intensity", 1.0}}})}};
}

json Ground(const Color& c, float y = 0) {
    return {{"name", "Chao"},
            {"position", {0, y, 0}},
            {"components",
             json::array({{{"type", "MeshFilter"}, {"shape", "plane"}, {"size", {20, 1, 20}}},
                          {{"type", "MeshRenderer"},
                           {"materials", json::array({{{"name", "Chao"}, {"color", Colour(c.r, c.g, c.b)}}})}}})}};
}

json Placed(const std::string& templateName, const Vec3& at, float yaw) {
    return {{"template", templateName}, {"position", {at.x, at.y, at.z}}, {"rotation", {0, yaw, 0}}};
}

// ---- the renderer --------------------------------------------------------------------------------

class Studio {
public:
    explicit Studio(const std::string& assetDir) : assets_(assetDir) {
        RegisterAllComponents();
        assets_.LoadAll();
        world_.SetAssets(&assets_);
    }
    ~Studio() {
        world_.DestroyAll();
        if (ui_) world_.RemoveModule(ui_.get());
        if (render_) world_.RemoveModule(render_.get());
    }
    bool Open(std::string& error) {
        render_ = std::make_unique<RenderModule>(
            RenderOptions{.windowed = false, .windowWidth = 1024, .windowHeight = 512, .hidden = true, .vsync = false});
        if (!render_->Open(error)) return false;
        world_.AddModule(render_.get());
        ui_ = std::make_unique<UiModule>(world_, UiModule::Options{.draw = true, .readDevices = false});
        world_.AddModule(ui_.get());
        return true;
    }
    Assets& GetAssets() { return assets_; }
    World& GetWorld() { return world_; }

    // Renders `objects` (scene roots) at twice width x height and returns the picture halved.
    // `prepare` runs after the objects are built, before the frame.
    Picture Shoot(json objects, int width, int height, const std::function<void(World&)>& prepare = {}) {
        Screen::SetResolution(width * 2, height * 2, false);
        static int count = 0;
        const std::string name = "Poster" + std::to_string(count++);
        assets_.AddScene(json{{"name", name}, {"objects", std::move(objects)}}.dump(), name + ".json");
        world_.LoadSceneNow(name);
        world_.Step(1.0f / 60.0f);
        if (prepare) prepare(world_);
        // The scenery settles its day look on its first frames (lights, level of detail).
        for (int i = 0; i < 3; ++i) world_.Step(1.0f / 60.0f);
        return Halve(render_->ReadPixels());
    }

private:
    static Picture Halve(const FramePixels& f) {
        Picture p{f.width / 2, f.height / 2, {}};
        p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx) sum += f.At(x * 2 + dx, y * 2 + dy)[c];
                    p.rgba[(static_cast<size_t>(y) * p.width + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
                }
        for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
        return p;
    }

    Assets assets_;
    World world_;
    std::unique_ptr<RenderModule> render_;
    std::unique_ptr<UiModule> ui_;
};

bool WritePng(const Picture& p, const fs::path& file) {
    std::vector<uint8_t> png;
    std::string error;
    if (!EncodePng(p, png, error) || !FileIo::WriteAtomically(file.string(), png, error)) {
        std::fprintf(stderr, "postergen: %s: %s\n", file.string().c_str(), error.c_str());
        return false;
    }
    std::printf("  %s (%d x %d)\n", file.string().c_str(), p.width, p.height);
    return true;
}

// ---- poster layouts --------------------------------------------------------------------------------

struct Palette {
    Color band, title, text, accent;
};

const Palette kShopPalette{{0.78f, 0.1f, 0.09f, 0.94f}, {1, 1, 1, 1}, {1, 0.93f, 0.85f, 1}, {1, 0.84f, 0.2f, 1}};

json C(const Color& c) { return Colour(c.r, c.g, c.b, c.a); }

// The canvas of a 2:1 poster is about 679 x 339 reference units (640 x 360 matched half way).
constexpr float kCanvasWidth = 679;

// The largest font size up to `size` at which `text` fits on one line of `width` reference units.
int Fit(const std::string& text, int size, float width, bool bold = true) {
    Font* font = Font::Get(bold);
    if (!font || text.empty()) return size;
    const float w = font->MeasureLine(text, static_cast<float>(size));
    return w <= width ? size : std::max(10, static_cast<int>(static_cast<float>(size) * width / w));
}

// A band down the left side with the brand, a title, a big line and two small ones.
// Each text takes the largest size up to its own at which it fits the band on one line.
json SideBand(const Palette& p, const std::string& title, const std::string& big, const std::string& line1,
              const std::string& line2, float share = 0.44f) {
    const float room = kCanvasWidth * share - 46;
    json band = Box("Faixa", Rect({0, 0}, {share, 1}), C(p.band));
    band["children"] = json::array({
        Label("Marca", Rect({0, 1}, {1, 1}, {18, -24}, {-28, 26}, {0, 0.5f}), "KALVUDRIN", 15, C(p.accent)),
        Label("Titulo", Rect({0, 0.5f}, {1, 0.5f}, {18, 62}, {-28, 70}, {0, 0.5f}), title, Fit(title, 50, room),
              C(p.title)),
        Label("Grande", Rect({0, 0.5f}, {1, 0.5f}, {18, 4}, {-28, 46}, {0, 0.5f}), big, Fit(big, 34, room),
              C(p.accent)),
        Label("Linha1", Rect({0, 0.5f}, {1, 0.5f}, {18, -48}, {-28, 52}, {0, 0.5f}), line1, Fit(line1, 19, room, false),
              C(p.text), false),
        Label("Linha2", Rect({0, 0}, {1, 0}, {18, 36}, {-28, 40}, {0, 0.5f}), line2, Fit(line2, 17, room), C(p.text),
              true),
    });
    for (auto& child : band["children"]) child["components"][1]["wrap"] = false;
    return band;
}

// A band along the bottom: a small line above a big name, and a tag on the right.
json BottomBand(const Palette& p, const std::string& small, const std::string& name, const std::string& tag) {
    json band = Box("Faixa", Rect({0, 0}, {1, 0.34f}), C(p.band));
    band["children"] = json::array({
        Label("Pequeno", Rect({0, 1}, {0.7f, 1}, {22, -22}, {-22, 30}, {0, 0.5f}), small, 18, C(p.accent)),
        Label("Nome", Rect({0, 0}, {0.75f, 1}, {22, -10}, {-22, -30}, {0, 0.5f}), name, 50, C(p.title)),
        Label("Marca", Rect({0.7f, 0}, {1, 1}, {-22, 0}, {-22, 0}, {1, 0.5f}), tag, 17, C(p.text), true, "MiddleRight"),
    });
    return band;
}

// ---- the pictures ------------------------------------------------------------------------------------

struct Poster {
    std::string file;  // plain file name: letters and digits, ".png"
    Picture picture;
};

std::string Money(int amount) { return "$" + std::to_string(amount); }

// Letters and digits of a name, accents dropped: a file name any file system and the web client take.
std::string FileStem(const std::string& name) {
    static const std::map<std::string, char> plain = {{"ã", 'a'}, {"á", 'a'}, {"â", 'a'}, {"à", 'a'}, {"é", 'e'},
                                                      {"ê", 'e'}, {"í", 'i'}, {"ó", 'o'}, {"ô", 'o'}, {"õ", 'o'},
                                                      {"ú", 'u'}, {"ç", 'c'}, {"É", 'E'}, {"Á", 'A'}};
    std::string out;
    for (size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            if (std::isalnum(c)) out += static_cast<char>(c);
            ++i;
            continue;
        }
        const std::string two = name.substr(i, 2);
        if (auto it = plain.find(two); it != plain.end()) out += it->second;
        i += 2;
    }
    return out;
}

class Pictures {
public:
    Pictures(Studio& studio, json layout) : studio_(studio), layout_(std::move(layout)) {
        const Data stock = Database::DefaultState(Database::kDefaultJson);
        for (const MotorbikeData& m : stock.stockMotorbikes)
            if (studio_.GetAssets().FindTemplate(m.name)) vehicles_.push_back(m);
    }

    std::vector<Poster> Posters() {
        std::vector<Poster> out;
        out.push_back({"LojaDeMotosECarros.png", VehicleShop()});
        for (const MotorbikeData& m : vehicles_) out.push_back({FileStem(m.name) + ".png", Vehicle(m)});
        out.push_back({"Entregador.png", Delivery()});
        out.push_back({"TvDaBanca.png", TvPoster()});
        for (const auto& hood : layout_["neighbourhoods"])
            out.push_back({"Bairro" + FileStem(hood["name"]) + ".png", Neighbourhood(hood)});
        for (const auto& shop : layout_["walkIn"]) out.push_back({FileStem(shop["name"]) + ".png", Shop(shop["name"])});
        return out;
    }

    // "Este espaço pode ser seu": shown before a catalogue picture has come and instead of a broken one.
    Picture Default() {
        const Palette p{{0.12f, 0.33f, 0.55f, 1}, {1, 1, 1, 1}, {0.86f, 0.92f, 1, 1}, {1, 0.84f, 0.2f, 1}};
        json inner = Box("Moldura", Rect({0, 0}, {1, 1}, {0, 0}, {-36, -36}), C(p.band));
        inner["children"] = json::array({
            Label("Marca", Rect({0, 1}, {1, 1}, {0, -40}, {0, 40}), "KALVUDRIN PUBLICIDADE", 18, C(p.accent), true,
                  "MiddleCenter"),
            Label("Titulo", Rect({0, 0.5f}, {1, 0.5f}, {0, 8}, {0, 80}), "ANUNCIE AQUI", 60, C(p.title), true,
                  "MiddleCenter"),
            Label("Linha", Rect({0, 0}, {1, 0}, {0, 52}, {0, 40}), "Este espaço pode ser seu", 22, C(p.text), false,
                  "MiddleCenter"),
        });
        json back = Box("Fundo", Rect({0, 0}, {1, 1}), Colour(0.95f, 0.95f, 0.92f));
        back["children"] = json::array({inner});
        return studio_.Shoot(json::array({Camera({0, 0, -10}, {0, 0, 0}, {0.95f, 0.95f, 0.92f, 1}), Overlay({back})}),
                             512, 256);
    }

    Picture Sign() {
        json back = Box("Fundo", Rect({0, 0}, {1, 1}), Colour(0.86f, 0.3f, 0.16f));
        back["children"] = json::array({
            Label("Nome", Rect({0, 0}, {0.5f, 1}, {24, 0}, {-24, 0}, {0, 0.5f}), "TV DA BANCA",
                  Fit("TV DA BANCA", 96, 420), Colour(1, 1, 1)),
            Label("Frase", Rect({0.5f, 0}, {1, 1}, {-24, 0}, {-24, 0}, {1, 0.5f}), "Assista e ganhe!",
                  Fit("Assista e ganhe!", 70, 400), Colour(1, 0.9f, 0.3f), true, "MiddleRight"),
        });
        for (auto& child : back["children"]) child["components"][1]["wrap"] = false;
        return studio_.Shoot(json::array({Camera({0, 0, -10}, {0, 0, 0}, {0.86f, 0.3f, 0.16f, 1}), Overlay({back})}),
                             512, 128);
    }

    // The screen's loop: the delivery motorbike turning on a stage, the caption blinking.
    std::vector<Picture> TvFrames(int count) {
        std::vector<Picture> frames;
        const Color sky{0.16f, 0.36f, 0.62f, 1};
        for (int i = 0; i < count; ++i) {
            const bool lit = i % 2 == 0;
            json caption = Label("Legenda", Rect({0, 0}, {1, 0.3f}), lit ? "ASSISTA E GANHE!" : "ATÉ $50 POR VÍDEO", 34,
                                 lit ? Colour(1, 0.88f, 0.25f) : Colour(1, 1, 1), true, "MiddleCenter");
            frames.push_back(studio_.Shoot(
                json::array({Camera({0, 1.55f, -4.8f}, {10, 0, 0}, sky, 40), Sun(), Ground({0.3f, 0.3f, 0.33f, 1}),
                             Placed("MT001Delivery", {0, 0.698f, 0}, 360.0f * static_cast<float>(i) / count + 30),
                             Overlay({caption})}),
                256, 144));
        }
        return frames;
    }

private:
    Picture VehicleShop() {
        // The stock in a showroom, seen half from the front, right of the band: the motorbikes in a
        // row before the cars.
        json objects = json::array({Camera({1.6f, 2.4f, -6.4f}, {13, 2, 0}, {0.95f, 0.88f, 0.7f, 1}, 42),
                                    Sun({45, 20, 0}), Ground({0.62f, 0.6f, 0.58f, 1})});
        int cheapest = 0;
        float bike = 1.7f, car = 2.6f;
        std::vector<std::string> names;
        for (const MotorbikeData& m : vehicles_) {
            const bool isCar = studio_.GetAssets().FindTemplate(m.name)->root.tag == "Car";
            if (!isCar && (cheapest == 0 || m.price < cheapest)) cheapest = m.price;
            objects.push_back(Placed(m.name, {isCar ? car : bike, 0.698f, isCar ? 3.4f : 0.0f}, -150));
            (isCar ? car : bike) += isCar ? 2.4f : 1.0f;
            names.push_back(m.name);
        }
        objects.push_back(Overlay({SideBand(kShopPalette, "Loja de", "Motos e Carros",
                                            "Motos a partir de " + Money(cheapest), StreetOfPlot("shop"))}));
        return studio_.Shoot(objects, 512, 256, [names](World& w) {
            for (const std::string& n : names) StandOnTheGround(w, n);
        });
    }

    Picture Vehicle(const MotorbikeData& m) {
        const Palette p{{0.1f, 0.12f, 0.16f, 0.92f}, {1, 1, 1, 1}, {0.85f, 0.87f, 0.9f, 1}, {1, 0.78f, 0.15f, 1}};
        json objects = json::array(
            {Camera({0, 1, -4}, {8, -10, 0}, {0.78f, 0.84f, 0.9f, 1}, 40), Sun({45, 20, 0}),
             Ground({0.55f, 0.56f, 0.58f, 1}), Placed(m.name, {0, 0.698f, 0}, -70),
             Overlay({SideBand(p, m.name, Money(m.price), "na Loja de Motos e Carros", StreetOfPlot("shop"), 0.42f)})});
        return studio_.Shoot(objects, 512, 256, [&](World& w) { FrameVehicle(w, m.name); });
    }

    // Stands the vehicle on the ground and frames it right of the band, whatever its size: the
    // camera looks down a little, from a distance in proportion to the vehicle's bounds.
    static void FrameVehicle(World& w, const std::string& name) {
        Vec3 lo, hi;
        GameObject* camera = w.Find("Camera");
        if (!camera || !StandOnTheGround(w, name, &lo, &hi)) return;
        const Vec3 towards = math::Euler(9, 2.5f, 0) * Vec3(0, 0, 1);
        camera->transform.SetPosition((lo + hi) * 0.5f - towards * (1.38f * glm::length(hi - lo)));
    }

    // Moves a vehicle up or down so that its lowest part touches the ground; its bounds after.
    static bool StandOnTheGround(World& w, const std::string& name, Vec3* low = nullptr, Vec3* high = nullptr) {
        GameObject* vehicle = w.Find(name);
        if (!vehicle) return false;
        Vec3 lo(1e9f), hi(-1e9f);
        for (MeshRenderer* r : vehicle->GetComponentsInChildren<MeshRenderer>()) {
            Vec3 a, b;
            if (!r->WorldBounds(a, b)) continue;
            lo = glm::min(lo, a);
            hi = glm::max(hi, b);
        }
        if (lo.x > hi.x) return false;
        const Vec3 up(0, -lo.y, 0);
        vehicle->transform.SetPosition(vehicle->transform.Position() + up);
        if (low) *low = lo + up;
        if (high) *high = hi + up;
        return true;
    }

    Picture Delivery() {
        const Palette p{{0.93f, 0.55f, 0.08f, 0.94f}, {1, 1, 1, 1}, {1, 0.96f, 0.9f, 1}, {0.2f, 0.12f, 0.05f, 1}};
        json objects = json::array(
            {Camera({0, 1, -4}, {8, -10, 0}, {0.6f, 0.78f, 0.92f, 1}, 40), Sun({45, 20, 0}),
             Ground({0.4f, 0.4f, 0.43f, 1}), Placed("MT001Delivery", {0, 0.698f, 0}, -70),
             Overlay({SideBand(p, "Seja", "ENTREGADOR", "Suba na moto de entregas", "e ganhe dinheiro!")})});
        return studio_.Shoot(objects, 512, 256, [](World& w) { FrameVehicle(w, "MT001Delivery"); });
    }

    Picture TvPoster() {
        const Palette p{{0.16f, 0.42f, 0.3f, 0.95f}, {1, 1, 1, 1}, {0.9f, 1, 0.94f, 1}, {1, 0.84f, 0.2f, 1}};
        json objects = json::array({Camera({2.8f, 1.9f, 4.4f}, {7, 17, 0}, {0.9f, 0.86f, 0.78f, 1}, 50),
                                    Sun({45, 20, 0}), Ground({0.6f, 0.58f, 0.55f, 1}), Placed("Tv", {0, 0, 0}, 0),
                                    Overlay({SideBand(p, "TV da Banca", "Ganhe até $50", "Assista um vídeo inteiro",
                                                      "na banca da garagem")})});
        return studio_.Shoot(objects, 512, 256);
    }

    Picture Neighbourhood(const json& hood) {
        const float x = (hood["x"][0].get<float>() + hood["x"][1].get<float>()) / 2;
        const float z = (hood["z"][0].get<float>() + hood["z"][1].get<float>()) / 2;
        const Palette p{{0.06f, 0.2f, 0.32f, 0.86f}, {1, 1, 1, 1}, {0.85f, 0.92f, 1, 1}, {1, 0.8f, 0.25f, 1}};
        json objects = json::array({Camera({x - 28, 42, z - 58}, {32, 26, 0}, {0.55f, 0.7f, 0.85f, 1}, 50),
                                    Sun({45, 120, 0}), Placed("City", {0, 0, 0}, 0),
                                    Overlay({BottomBand(p, "Conheça o bairro", hood["name"], "KALVUDRIN")})});
        return studio_.Shoot(objects, 512, 256, NoFog);
    }

    Picture Shop(const std::string& name) {
        // The shop's door from across its street, found in the city by its object's name.
        Vec3 door{0, 0, 0}, out{0, 0, -1};
        std::string street;
        const std::string doorName = "Porta" + Squeezed(name);
        studio_.Shoot(json::array({Camera({0, 0, 0}, {0, 0, 0}, {0, 0, 0, 1}), Placed("City", {0, 0, 0}, 0)}), 8, 4,
                      [&](World& w) {
                          if (GameObject* d = w.Find(doorName)) door = d->transform.Position();
                      });
        NearestStreet(door, out, street);
        // A long name goes on two lines, split at the space that gives the most even halves.
        std::string top = name, rest;
        if (Fit(name, 50, kCanvasWidth * 0.42f - 46) < 36) {
            size_t best = std::string::npos;
            for (size_t i = name.find(' '); i != std::string::npos; i = name.find(' ', i + 1))
                if (best == std::string::npos || std::max(i, name.size() - i) < std::max(best, name.size() - best))
                    best = i;
            if (best != std::string::npos) top = name.substr(0, best), rest = name.substr(best + 1);
        }
        // From across the street, a little along it, so that the door stands right of the band.
        const Vec3 along{out.z, 0, -out.x};
        const Vec3 eye = door + out * 15.0f + along * 4.0f + Vec3(0, 3.2f, 0);
        const Vec3 look = door + Vec3(0, 2.2f, 0) - eye;
        const float yaw = std::atan2(look.x, look.z) * 57.29578f - 14;
        const float pitch = -std::atan2(look.y, std::hypot(look.x, look.z)) * 57.29578f;
        json objects = json::array({Camera(eye, {pitch, yaw, 0}, {0.55f, 0.7f, 0.85f, 1}, 55), Sun({50, yaw + 150, 0}),
                                    Placed("City", {0, 0, 0}, 0),
                                    Overlay({SideBand(kShopPalette, top, rest, Slogan(name), street, 0.42f)})});
        return studio_.Shoot(objects, 512, 256, NoFog);
    }

    static void NoFog(World&) { RenderSettings::Active().fog = false; }

    static std::string Squeezed(const std::string& name) {
        std::string out;
        for (char c : name)
            if (c != ' ') out += c;
        return out;
    }

    static std::string Slogan(const std::string& name) {
        static const std::pair<const char*, const char*> slogans[] = {
            {"Padaria", "Pão quentinho toda hora"},
            {"Farmácia", "Saúde pertinho de você"},
            {"Mercadinho", "Tudo para a sua casa"},
            {"Bar", "O ponto de encontro do bairro"},
            {"Lanchonete", "Lanches, sucos e salgados"},
            {"Roupas", "Moda para toda a família"},
            {"Papelaria", "Tudo para a escola e o escritório"}};
        for (const auto& [key, line] : slogans)
            if (name.find(key) != std::string::npos) return line;
        return "Venha conhecer";
    }

    // The street a point is on, and the direction from the point towards that street's centre line.
    void NearestStreet(const Vec3& at, Vec3& towards, std::string& street) const {
        float best = 1e9f;
        for (const auto& s : layout_["streetsAlongX"]) {
            const float d = s["z"].get<float>() - at.z;
            if (std::abs(d) < best) best = std::abs(d), towards = {0, 0, d > 0 ? 1.0f : -1.0f}, street = s["name"];
        }
        for (const auto& s : layout_["streetsAlongZ"]) {
            const float d = s["x"].get<float>() - at.x;
            if (std::abs(d) < best) best = std::abs(d), towards = {d > 0 ? 1.0f : -1.0f, 0, 0}, street = s["name"];
        }
    }

    std::string StreetOfPlot(const std::string& kind) const {
        for (const auto& plot : layout_["plots"])
            if (plot["kind"] == kind) {
                Vec3 towards;
                std::string street;
                const Vec3 centre{(plot["x"][0].get<float>() + plot["x"][1].get<float>()) / 2, 0,
                                  plot["z"][1].get<float>()};
                NearestStreet(centre, towards, street);
                return street;
            }
        return "";
    }

    Studio& studio_;
    json layout_;
    std::vector<MotorbikeData> vehicles_;
};

// ---- main --------------------------------------------------------------------------------------------

int Run(const fs::path& root) {
    const fs::path assets = root / "assets";
    std::ifstream layoutFile(root / "tools" / "citygen" / "layout.json");
    if (!layoutFile) {
        std::fprintf(stderr, "postergen: cannot read tools/citygen/layout.json below %s\n", root.string().c_str());
        return 1;
    }
    const json layout = json::parse(layoutFile);
    Studio studio(assets.string());
    std::string error;
    if (!studio.Open(error)) {
        std::fprintf(stderr, "postergen: no renderer: %s\n", error.c_str());
        return 1;
    }
    Atmosphere::night = false;
    Pictures pictures(studio, layout);
    bool ok = true;
    const fs::path world = assets / "pictures" / "world";
    const fs::path billboards = assets / "billboards";
    fs::create_directories(world);
    fs::create_directories(billboards);
    ok &= WritePng(pictures.Default(), world / "Outdoor.png");
    ok &= WritePng(pictures.Sign(), world / "TvSign.png");
    const std::vector<Picture> frames = pictures.TvFrames(8);
    for (size_t i = 0; i < frames.size(); ++i)
        ok &= WritePng(frames[i], world / ("TvFrame" + std::to_string(i) + ".png"));
    json catalogue = {{"images", json::array()}};
    for (const Poster& p : pictures.Posters()) {
        ok &= WritePng(p.picture, billboards / p.file);
        catalogue["images"].push_back(p.file);
    }
    const std::string text = catalogue.dump(1) + "\n";
    if (!FileIo::WriteAtomically((billboards / "OutdoorDatabase").string(),
                                 {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error)) {
        std::fprintf(stderr, "postergen: %s\n", error.c_str());
        ok = false;
    }
    std::printf("  %s (%zu posters)\n", (billboards / "OutdoorDatabase").string().c_str(), catalogue["images"].size());
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace kal

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    // The repository root: given, or found from the build's asset directory.
    fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path(kal::Assets::DefaultDir()).parent_path();
    kal::log::SetQuiet(true);
    return kal::Run(root);
}
