/*
 * Paints one illustrated page of a ten-book, five-page set onto a new SDL surface, with its Korean
 * title, sentence and labels. PagePainter::paint works from back to front: sky, soft shapes,
 * pattern, scattered decor, ground, subject, label tags, white text bands and last the tiled
 * frame, each layer covering what lies below. A single PageArt carries the surface and a random
 * generator through all these steps, seeded from the book and page, so the same page comes out the
 * same on every run of one build. Adding, removing or reordering a random draw anywhere therefore
 * changes the details painted after it.
 */
#include "tools/PagePainter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "tools/ArtDrawing.h"

namespace {

using namespace ArtDrawing;

constexpr int kPageWidth = PagePainter::kWidth, kPageHeight = PagePainter::kHeight;
constexpr double kPi = 3.14159265358979323846;

// The pointers refer to string literals, so a Page owns nothing and can be used for the whole run.
// The text is UTF-8, as the TTF calls in paint expect.
struct Page {
    const char* title;
    const char* sentence;
    const char* labels[3];
};

// Every book's five pages: a title, a sentence for a child, and three words on the picture.
const Page kPages[10][5] = {
    {{"해와 지구", "지구는 해 둘레를 한 해에 한 바퀴 돌아요.", {"해", "지구", "궤도"}},
     {"달의 모양", "달은 날마다 조금씩 모양이 바뀌어요.", {"초승달", "반달", "보름달"}},
     {"태양계 행성", "여덟 개의 행성이 해 둘레를 돌아요.", {"목성", "토성", "화성"}},
     {"반짝이는 별자리", "별을 이으면 그림이 생겨요.", {"북두칠성", "별", "밤하늘"}},
     {"로켓 발사", "로켓은 불을 뿜으며 우주로 날아가요.", {"로켓", "연료", "발사대"}}},
    {{"공룡 알", "아기 공룡은 단단한 알에서 태어나요.", {"알", "둥지", "아기 공룡"}},
     {"풀을 먹는 공룡", "목이 긴 공룡은 높은 나뭇잎을 먹어요.", {"긴 목", "꼬리", "나뭇잎"}},
     {"고기를 먹는 공룡", "날카로운 이빨로 먹이를 잡아요.", {"이빨", "발톱", "꼬리"}},
     {"하늘을 나는 파충류", "커다란 날개로 바다 위를 날아요.", {"날개", "부리", "바다"}},
     {"화석 발굴", "땅속의 뼈 화석으로 공룡을 알아내요.", {"화석", "뼈", "붓"}}},
    {{"바닷속 물고기", "물고기는 아가미로 숨을 쉬어요.", {"지느러미", "아가미", "비늘"}},
     {"알록달록 산호초", "산호초는 작은 동물들의 집이에요.", {"산호", "흰동가리", "해초"}},
     {"커다란 고래", "고래는 물 위로 올라와 숨을 쉬어요.", {"고래", "물줄기", "꼬리"}},
     {"문어와 오징어", "문어는 다리가 여덟 개예요.", {"문어", "빨판", "먹물"}},
     {"깊은 바다", "깊은 바다에는 빛을 내는 물고기가 살아요.", {"초롱아귀", "심해", "빛"}}},
    {{"나비의 한살이", "애벌레가 자라서 나비가 돼요.", {"알", "애벌레", "나비"}},
     {"개미의 집", "개미는 땅속에 길과 방을 만들어요.", {"여왕개미", "일개미", "굴"}},
     {"꿀벌과 꽃", "꿀벌은 꽃가루를 옮겨 주어요.", {"꿀벌", "꽃가루", "벌집"}},
     {"무당벌레", "무당벌레는 진딧물을 먹어요.", {"점무늬", "날개", "더듬이"}},
     {"잠자리", "잠자리는 큰 눈으로 사방을 봐요.", {"겹눈", "날개", "꼬리"}}},
    {{"해와 구름", "해가 비추면 물이 구름이 되어요.", {"해", "구름", "수증기"}},
     {"비가 와요", "구름 속 물방울이 모여 비가 내려요.", {"빗방울", "우산", "웅덩이"}},
     {"무지개", "비가 갠 뒤 햇빛이 무지개를 만들어요.", {"빨강", "노랑", "파랑"}},
     {"눈과 얼음", "추운 날에는 물이 얼어 눈이 내려요.", {"눈송이", "얼음", "눈사람"}},
     {"번개와 천둥", "번개가 치면 천둥소리가 들려요.", {"번개", "천둥", "먹구름"}}},
    {{"씨앗이 자라요", "씨앗은 물과 햇빛을 받아 싹이 터요.", {"씨앗", "싹", "뿌리"}},
     {"꽃의 구조", "꽃에는 꽃잎과 암술, 수술이 있어요.", {"꽃잎", "암술", "수술"}},
     {"잎과 햇빛", "잎은 햇빛으로 양분을 만들어요.", {"잎맥", "햇빛", "양분"}},
     {"맛있는 열매", "꽃이 지면 열매가 열려요.", {"사과", "씨", "꼭지"}},
     {"나무의 한 해", "나무는 봄여름가을겨울 모습이 달라요.", {"봄", "가을", "나이테"}}},
    {{"우리 몸의 뼈", "뼈는 우리 몸을 받쳐 주어요.", {"머리뼈", "갈비뼈", "다리뼈"}},
     {"두근두근 심장", "심장은 피를 온몸으로 보내요.", {"심장", "혈관", "피"}},
     {"숨쉬는 폐", "코로 들이쉰 공기는 폐로 가요.", {"코", "기관", "폐"}},
     {"음식의 여행", "음식은 위와 창자를 지나며 소화돼요.", {"입", "위", "창자"}},
     {"눈과 귀", "눈으로 보고 귀로 들어요.", {"눈동자", "귀", "소리"}}},
    {{"그림자 놀이", "빛을 가리면 그림자가 생겨요.", {"빛", "그림자", "손전등"}},
     {"거울 속 나", "거울은 빛을 되돌려 보내요.", {"거울", "반사", "빛"}},
     {"프리즘과 무지개", "프리즘은 햇빛을 여러 색으로 나눠요.", {"프리즘", "빨강", "보라"}},
     {"소리의 떨림", "소리는 물체가 떨려서 생겨요.", {"떨림", "소리", "귀"}},
     {"여러 가지 악기", "악기마다 소리가 달라요.", {"북", "실로폰", "피리"}}},
    {{"로봇 팔", "로봇 팔은 무거운 물건을 들어요.", {"관절", "집게", "모터"}},
     {"바퀴와 톱니", "톱니바퀴가 맞물려 힘을 전해요.", {"톱니", "바퀴", "축"}},
     {"로봇의 센서", "센서로 앞에 있는 물건을 알아채요.", {"센서", "신호", "거리"}},
     {"청소 로봇", "청소 로봇은 스스로 길을 찾아요.", {"먼지", "바퀴", "충전"}},
     {"사람을 닮은 로봇", "두 발로 걷는 로봇도 있어요.", {"머리", "팔", "다리"}}},
    {{"화산의 속", "땅속 깊은 곳에 뜨거운 마그마가 있어요.", {"마그마", "분화구", "지층"}},
     {"흐르는 용암", "용암은 식으면 단단한 돌이 돼요.", {"용암", "현무암", "연기"}},
     {"화산재", "화산재는 바람을 타고 멀리 날아가요.", {"화산재", "구름", "바람"}},
     {"따뜻한 온천", "땅속 열이 물을 데워 온천이 돼요.", {"온천", "김", "돌"}},
     {"화산섬", "바닷속 화산이 솟아 섬이 되었어요.", {"섬", "바다", "야자수"}}},
};

// A page's drawing: its surface, a seeded random source and colours.
class PageArt {
public:
    // The surface is borrowed: PageArt never frees it, and paint hands it on to its own caller. It
    // must outlive this object.
    PageArt(SDL_Surface* surface, unsigned seed) : s_(surface), random_(seed) {}
    // Clamping lets callers add tints and random shifts without checking the range: 250 + 45
    // becomes 255 and 30 - 80 becomes 0. The result is packed for this surface's pixel format and
    // is meant for this surface only.
    Uint32 rgb(int r, int g, int b) const {
        auto c = [](int v) { return static_cast<Uint8>(std::clamp(v, 0, 255)); };
        return SDL_MapRGBA(s_->format, c(r), c(g), c(b), 255);
    }
    // Both ends are included, and lo must not exceed hi, or the distribution's behaviour is
    // undefined. Callers whose upper end shrinks with a shape's size have to keep it above the
    // lower one. The standard does not fix how the distribution maps generator output, so another
    // standard library may paint other details from the same seed.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    // Costs one random draw per call. The range 0 to 9 matches the ten palette entries, so a
    // change to the palette's length needs the same change here.
    Uint32 bright() {
        static const int palette[][3] = {{250, 90, 90},  {255, 200, 60}, {90, 200, 120},  {80, 160, 250}, {180, 110, 230},
                                         {250, 140, 40}, {60, 200, 210}, {240, 100, 170}, {150, 210, 60}, {255, 255, 255}};
        const int* c = palette[pick(0, 9)];
        return rgb(c[0], c[1], c[2]);
    }
    SDL_Surface* s() { return s_; }

    // The twelve rays stand 30 degrees apart and reach 1.3 to 2.0 times r from the centre: 104 to
    // 160 pixels for r = 80. They go first, so the disc hides their inner ends.
    void sun(int x, int y, int r) {
        for (int a = 0; a < 12; ++a) {
            double t = a * kPi / 6;
            // Rays of their own lengths and widths: alike rays would look like one another.
            double reach = r * (1.3 + pick(0, 7) / 10.0);
            thickLine(s_, {x, y}, {x + static_cast<int>(std::cos(t) * reach), y + static_cast<int>(std::sin(t) * reach)}, pick(5, 11),
                      rgb(255, 170 + pick(0, 60), 40));
        }
        fillCircle(s_, x, y, r, rgb(255, 220, 60));
        fillCircle(s_, x - r / 3, y - r / 4, r / 8, rgb(120, 80, 30));
        fillCircle(s_, x + r / 3, y - r / 4, r / 8, rgb(120, 80, 30));
        fillEllipse(s_, x, y + r / 3, r / 3, r / 8, rgb(230, 90, 60));
    }
    // The ring is painted before the body, so the body hides its middle and only the two sides
    // show. The upper bound for the spots is held at 3 or more because pick(2, r / 6) would be an
    // empty range for r below 12.
    void planet(int x, int y, int r, Uint32 body, bool ring) {
        if (ring) fillEllipse(s_, x, y, r * 2, r / 4, rgb(230, 200, 140));
        fillCircle(s_, x, y, r, body);
        // Bands of their own widths and colours: alike bands would look like one another.
        for (int i = 0; i < 3; ++i)
            fillRect(s_, x - r * 3 / 4 + pick(-6, 6), y - r / 2 + i * r / 3, r * 3 / 2 - pick(0, r / 2), std::max(2, r / 10 + pick(-2, 6)),
                     bright());
        // Spots of their own places and sizes, as storms and craters.
        for (int i = 0; i < 4; ++i) fillCircle(s_, x + pick(-r / 2, r / 2), y + pick(-r / 2, r / 2), pick(2, std::max(3, r / 6)), bright());
    }
    // Phase is how far, in pixels, the dark disc is shifted sideways over the light one. At 0 it
    // covers the light disc wholly, a negative value leaves the right side lit and a positive one
    // the left. The dark colour is fixed rather than taken from the sky, so the shadowed part
    // stays visible.
    void moon(int x, int y, int r, int phase) {
        fillCircle(s_, x, y, r, rgb(245, 240, 200));
        fillCircle(s_, x + phase, y, r, rgb(30, 40, 90));
    }
    // Here y is the middle of the hull, not of the whole rocket. The nose tip reaches y - h and
    // the flame y + h / 2 + h / 3, so h = 230 needs 230 pixels above y and 191 below it.
    void rocket(int x, int y, int h) {
        int w = h / 3;
        fillRect(s_, x - w / 2, y - h / 2, w, h, rgb(245, 245, 250));
        fillTriangle(s_, {x - w / 2, y - h / 2}, {x + w / 2, y - h / 2}, {x, y - h}, rgb(230, 60, 70));
        fillCircle(s_, x, y - h / 4, w / 3, rgb(60, 140, 230));
        fillTriangle(s_, {x - w / 2, y + h / 4}, {x - w / 2, y + h / 2}, {x - w, y + h / 2 + 10}, rgb(230, 60, 70));
        fillTriangle(s_, {x + w / 2, y + h / 4}, {x + w / 2, y + h / 2}, {x + w, y + h / 2 + 10}, rgb(230, 60, 70));
        fillTriangle(s_, {x - w / 3, y + h / 2}, {x + w / 3, y + h / 2}, {x, y + h / 2 + h / 3}, rgb(255, 170, 40));
    }
    // A random walk: each star is placed from the one before, so size limits a single step and not
    // the whole figure, which may wander well away from (x, y). The starting point itself gets no
    // star.
    void constellation(int x, int y, int size) {
        SDL_Point last{x, y};
        for (int i = 0; i < 7; ++i) {
            SDL_Point next{x + pick(-size, size), y + pick(-size / 2, size / 2)};
            thickLine(s_, last, next, 3, rgb(200, 220, 255));
            fillCircle(s_, next.x, next.y, 7, rgb(255, 250, 200));
            last = next;
        }
    }
    // Body, tail, neck, head and legs share one skin colour, so their overlaps merge into a single
    // outline. The animal faces right, with the tail running to the left.
    void dinosaur(int x, int y, int size, bool longNeck, Uint32 skin) {
        fillEllipse(s_, x, y, size, size * 3 / 5, skin);
        thickLine(s_, {x - size, y}, {x - size * 2, y + size / 3}, size / 4, skin);
        if (longNeck) {
            thickLine(s_, {x + size * 2 / 3, y - size / 3}, {x + size * 3 / 2, y - size * 3 / 2}, size / 4, skin);
            fillEllipse(s_, x + size * 3 / 2 + 10, y - size * 3 / 2, size / 3, size / 5, skin);
        } else {
            // The short-necked kind has its head right at the body's front, and four white
            // triangles pointing down from it serve as teeth.
            fillEllipse(s_, x + size, y - size / 2, size / 2, size / 3, skin);
            for (int i = 0; i < 4; ++i)
                fillTriangle(s_, {x + size * 3 / 4 + i * 12, y - size / 3}, {x + size * 3 / 4 + i * 12 + 10, y - size / 3},
                             {x + size * 3 / 4 + i * 12 + 5, y - size / 3 + 12}, rgb(255, 255, 255));
        }
        for (int leg : {-size / 2, size / 3}) fillRect(s_, x + leg, y + size / 3, size / 4, size * 2 / 3, skin);
        // The eye repeats the head offsets of the two branches above, so moving a head means
        // moving its eye here too. With a long neck and size 130 the head's centre is 205 to the
        // right and 195 up, and the eye is at 213 and 199.
        fillCircle(s_, x + (longNeck ? size * 3 / 2 + 18 : size + 10), y - (longNeck ? size * 3 / 2 + 4 : size * 2 / 3), 5,
                   rgb(20, 20, 20));
        for (int i = 0; i < 5; ++i) fillCircle(s_, x - size / 2 + i * size / 4, y - size / 4, size / 10, rgb(255, 255, 255));
    }
    // The green speckles are random but the four slanted strokes are not, so eggs differ by
    // speckles, place and size.
    void egg(int x, int y, int r) {
        fillEllipse(s_, x, y, r * 3 / 4, r, rgb(250, 245, 225));
        for (int i = 0; i < 6; ++i) fillCircle(s_, x + pick(-r / 2, r / 2), y + pick(-r / 2, r / 2), r / 8, rgb(140, 200, 120));
        for (int i = 0; i < 4; ++i)
            thickLine(s_, {x - r / 2 + i * r / 4, y - r / 6}, {x - r / 2 + i * r / 4 + r / 8, y + r / 6}, 3, rgb(90, 70, 50));
    }
    // Length covers the bar only. The knobs, of radius 16, stick out past both ends, so a length
    // of 160 takes up 192 pixels.
    void bone(int x, int y, int length) {
        fillRect(s_, x - length / 2, y - 10, length, 20, rgb(250, 245, 230));
        for (int dx : {-length / 2, length / 2})
            for (int dy : {-12, 12}) fillCircle(s_, x + dx, y + dy, 16, rgb(250, 245, 230));
    }
    // Both wings start at the body's centre, and the body goes on afterwards to hide the joint.
    // The beak points right.
    void bird(int x, int y, int span, Uint32 colour) {
        fillTriangle(s_, {x, y}, {x - span, y - span / 2}, {x - span / 3, y + span / 6}, colour);
        fillTriangle(s_, {x, y}, {x + span, y - span / 2}, {x + span / 3, y + span / 6}, colour);
        fillEllipse(s_, x, y, span / 5, span / 8, colour);
        fillTriangle(s_, {x + span / 6, y - 4}, {x + span / 6, y + 6}, {x + span / 2, y}, rgb(250, 170, 40));
    }
    // The fish faces right, with the tail reaching to x - size * 3 / 2. The minimum sizes keep
    // stripes, eye and pupil visible on small fish, where size / 16 would round down to nothing.
    void fish(int x, int y, int size, Uint32 body, bool lamp) {
        fillTriangle(s_, {x - size, y}, {x - size * 3 / 2, y - size / 2}, {x - size * 3 / 2, y + size / 2}, body);
        fillEllipse(s_, x, y, size, size / 2, body);
        for (int i = 0; i < 3; ++i)
            fillRect(s_, x - size / 2 + i * size / 3, y - size / 3, std::max(3, size / 10), size * 2 / 3, rgb(255, 255, 255));
        fillCircle(s_, x + size * 2 / 3, y - size / 8, std::max(4, size / 8), rgb(255, 255, 255));
        fillCircle(s_, x + size * 2 / 3, y - size / 8, std::max(2, size / 16), rgb(20, 20, 20));
        // The stalk runs up and forward from the head, and its end is hidden under the glowing
        // disc.
        if (lamp) {
            thickLine(s_, {x + size / 2, y - size / 2}, {x + size, y - size}, 4, body);
            fillCircle(s_, x + size, y - size, size / 5, rgb(255, 250, 150));
        }
    }
    // Grows from (x, y) upwards by splitting in two at each tip. With h = 300 the lengths go 150,
    // 100, 66, 44 and the line widths 15, 12, 9, 6, for 1 + 2 + 4 + 8 = 15 lines in all.
    void coral(int x, int y, int h, Uint32 colour) {
        // A std::function, because the lambda must call itself by name. Depth falls by one on each
        // call and ends the recursion at 0; one level more would double the number of tips.
        std::function<void(SDL_Point, double, int, int)> branch = [&](SDL_Point from, double angle, int length, int depth) {
            // The sine is subtracted since y grows downwards on the surface, which makes an angle
            // of kPi / 2 point up.
            SDL_Point to{from.x + static_cast<int>(std::cos(angle) * length), from.y - static_cast<int>(std::sin(angle) * length)};
            thickLine(s_, from, to, 6 + depth * 3, colour);
            if (depth > 0) {
                branch(to, angle + 0.5, length * 2 / 3, depth - 1);
                branch(to, angle - 0.5, length * 2 / 3, depth - 1);
            }
        };
        branch({x, y}, kPi / 2, h / 2, 3);
    }
    // The eight arms all start at (x, y) and are painted before the head, which covers their
    // common root.
    void octopus(int x, int y, int r, Uint32 colour) {
        for (int i = 0; i < 8; ++i) {
            // Spreads the arm ends evenly from x - r to x + r: i = 0 gives -r and i = 7 gives +r.
            // Odd arms end r / 2 higher, so the ends form two rows.
            int ex = x - r + i * r * 2 / 7;
            thickLine(s_, {x, y}, {ex, y + r * 2 - (i % 2) * r / 2}, r / 4, colour);
            fillCircle(s_, ex, y + r * 2 - (i % 2) * r / 2, r / 6, rgb(255, 220, 230));
        }
        fillEllipse(s_, x, y - r / 3, r, r, colour);
        fillCircle(s_, x - r / 3, y - r / 3, r / 5, rgb(255, 255, 255));
        fillCircle(s_, x + r / 3, y - r / 3, r / 5, rgb(255, 255, 255));
        fillCircle(s_, x - r / 3, y - r / 3, r / 10, rgb(20, 20, 20));
        fillCircle(s_, x + r / 3, y - r / 3, r / 10, rgb(20, 20, 20));
    }
    // Layers go from back to front: wings, legs, body, stripes, spots, head, feelers. Counts of 0
    // leave a part out, and with no wings the wing colour is never used, which is why the ants can
    // pass 0 for it.
    void bug(int x, int y, int size, int wings, int stripes, int spots, Uint32 body, Uint32 wing) {
        for (int i = 0; i < wings; ++i) {
            // Wings come in pairs: i = 0 and 1 are the left and right of the upper row, 2 and 3
            // those of the lower row.
            int side = i % 2 ? 1 : -1, row = i / 2;
            fillEllipse(s_, x + side * size * 3 / 4, y - size / 3 + row * size * 2 / 3, size * 3 / 4, size / 2, wing);
        }
        for (int leg = 0; leg < 3; ++leg)
            for (int side : {-1, 1})
                thickLine(s_, {x, y - size / 3 + leg * size / 3}, {x + side * size, y - size / 2 + leg * size / 2}, 3, rgb(40, 30, 30));
        fillEllipse(s_, x, y, size / 3, size * 2 / 3, body);
        for (int i = 0; i < stripes; ++i)
            fillRect(s_, x - size / 3, y - size / 3 + i * size / 4, size * 2 / 3, std::max(3, size / 10), rgb(30, 30, 30));
        for (int i = 0; i < spots; ++i)
            fillCircle(s_, x + pick(-size / 4, size / 4), y + pick(-size / 2, size / 2), std::max(3, size / 9), rgb(20, 20, 20));
        fillCircle(s_, x, y - size * 3 / 4, size / 4, rgb(40, 30, 30));
        thickLine(s_, {x, y - size * 3 / 4}, {x - size / 2, y - size * 3 / 2}, 3, rgb(40, 30, 30));
        thickLine(s_, {x, y - size * 3 / 4}, {x + size / 2, y - size * 3 / 2}, 3, rgb(40, 30, 30));
    }
    // Three discs and a rectangle make the outline, then puffs and a face go on top. Some subjects
    // reuse it in other colours, so the puffs take their shades from the given colour.
    void cloud(int x, int y, int size, Uint32 colour) {
        fillCircle(s_, x - size / 2, y, size / 2, colour);
        fillCircle(s_, x, y - size / 4, size * 2 / 3, colour);
        fillCircle(s_, x + size / 2, y, size / 2, colour);
        fillRect(s_, x - size / 2, y, size, size / 2, colour);
        // Soft puffs and a smiling face inside, so that a large cloud is no plain patch.
        SDL_PixelFormat* f = s_->format;
        Uint8 r, g, b;
        // Unpacks the colour into channels so that each puff can be shaded. This only works if the
        // colour was packed for the same surface, as rgb does. Shades run from -45 to +25; on a
        // white cloud the lighter ones are clamped back to white and vanish.
        SDL_GetRGB(colour, f, &r, &g, &b);
        for (int i = 0; i < 9; ++i) {
            int shade = pick(-45, 25);
            fillCircle(s_, x + pick(-size * 3 / 4, size * 3 / 4), y + pick(-size / 3, size / 3), pick(size / 12, size / 6) + 2,
                       rgb(r + shade, g + shade, b + shade));
        }
        fillCircle(s_, x - size / 5, y - size / 8, std::max(3, size / 14), rgb(60, 60, 80));
        fillCircle(s_, x + size / 5, y - size / 8, std::max(3, size / 14), rgb(60, 60, 80));
        fillEllipse(s_, x, y + size / 8, size / 6, std::max(2, size / 16), rgb(240, 120, 140));
    }
    // Here (x, y) is the centre of the round part; the tip lies two sizes above it.
    void drop(int x, int y, int size, Uint32 colour) {
        fillCircle(s_, x, y, size, colour);
        fillTriangle(s_, {x - size, y}, {x + size, y}, {x, y - size * 2}, colour);
    }
    // Each band is a half circle of 37 dots, one per 5 degrees, with (x, y) at the middle of its
    // base. Bands lie 14 pixels apart while dots are 16 across, so neighbouring bands overlap
    // slightly. The innermost radius is r - 70, so r has to be larger than that: 280 gives 210.
    void rainbow(int x, int y, int r) {
        const int bands[][3] = {{240, 60, 60}, {250, 150, 40}, {250, 220, 60}, {90, 200, 90}, {70, 140, 240}, {140, 90, 220}};
        for (int b = 0; b < 6; ++b)
            for (int a = 0; a <= 36; ++a) {
                double t = kPi * a / 36;
                fillCircle(s_, x - static_cast<int>(std::cos(t) * (r - b * 14)), y - static_cast<int>(std::sin(t) * (r - b * 14)), 8,
                           rgb(bands[b][0], bands[b][1], bands[b][2]));
            }
    }
    // Six arms stand 60 degrees apart. Each has two twigs starting at 0.6 of its length, turned
    // 0.6 radians to either side and a third of r long.
    void snowflake(int x, int y, int r, Uint32 colour) {
        for (int a = 0; a < 6; ++a) {
            double t = a * kPi / 3;
            SDL_Point end{x + static_cast<int>(std::cos(t) * r), y + static_cast<int>(std::sin(t) * r)};
            thickLine(s_, {x, y}, end, 5, colour);
            SDL_Point mid{x + static_cast<int>(std::cos(t) * r * 0.6), y + static_cast<int>(std::sin(t) * r * 0.6)};
            for (double side : {0.6, -0.6})
                thickLine(s_, mid,
                          {mid.x + static_cast<int>(std::cos(t + side) * r / 3), mid.y + static_cast<int>(std::sin(t + side) * r / 3)}, 4,
                          colour);
        }
    }
    void lightning(int x, int y, int h) {
        fillTriangle(s_, {x, y}, {x + h / 4, y}, {x - h / 8, y + h / 2}, rgb(255, 230, 40));
        // Starts 10 pixels above the first triangle's tip, so the two overlap and the bolt has no
        // gap. For h = 220 the upper part ends at y + 110 and the lower one begins at y + 100.
        fillTriangle(s_, {x - h / 8, y + h / 2 - 10}, {x + h / 6, y + h / 2 - 10}, {x - h / 6, y + h}, rgb(255, 230, 40));
    }
    // Here (x, y) is the centre of the bloom and the stem hangs 3 * r below it. The stem goes
    // first so that petals and centre cover its top.
    void flower(int x, int y, int r, Uint32 petal) {
        thickLine(s_, {x, y}, {x, y + r * 3}, 6, rgb(60, 150, 60));
        fillEllipse(s_, x + r / 2, y + r * 2, r / 2, r / 4, rgb(80, 180, 80));
        for (int a = 0; a < 6; ++a) {
            double t = a * kPi / 3;
            fillCircle(s_, x + static_cast<int>(std::cos(t) * r * 0.8), y + static_cast<int>(std::sin(t) * r * 0.8), r / 2, petal);
        }
        fillCircle(s_, x, y, r / 2, rgb(255, 210, 60));
    }
    void leaf(int x, int y, int size, Uint32 colour) {
        fillEllipse(s_, x, y, size, size / 2, colour);
        thickLine(s_, {x - size, y}, {x + size, y}, 4, rgb(40, 110, 40));
        // Five slanted side veins, from two thirds of size left of the middle to two thirds right
        // of it.
        for (int i = -2; i <= 2; ++i)
            thickLine(s_, {x + i * size / 3, y}, {x + i * size / 3 + size / 4, y - size / 3}, 3, rgb(40, 110, 40));
    }
    // Here y is the ground line: the trunk stands on it and fills the lower half of h, and the
    // crown's discs are centred from there up to a further h / 3.
    void tree(int x, int y, int h, Uint32 crown) {
        fillRect(s_, x - h / 12, y - h / 2, h / 6, h / 2, rgb(130, 80, 40));
        for (int i = 0; i < 5; ++i) fillCircle(s_, x + pick(-h / 4, h / 4), y - h / 2 - pick(0, h / 3), h / 5, crown);
        // Fruit of their own sizes and ripeness, each with a leaf.
        for (int i = 0; i < 6; ++i) {
            // For h = 280 the fruit radius is 10 plus 0 to 10. The fruits use the same range of
            // places as the crown's discs but draw their own, so they do not follow those discs.
            int fx = x + pick(-h / 4, h / 4), fy = y - h / 2 - pick(0, h / 3), r = h / 28 + pick(0, h / 28);
            fillCircle(s_, fx, fy, r, rgb(230, 40 + pick(0, 120), 40));
            fillEllipse(s_, fx + r / 2, fy - r, std::max(2, r / 2), std::max(1, r / 4), rgb(60, 150, 50));
        }
    }
    // Two discs and a downward triangle form the heart; the blue and red strokes above it are
    // vessels, painted last so their lower ends lie over it.
    void heart(int x, int y, int r, Uint32 colour) {
        fillCircle(s_, x - r / 2, y, r * 3 / 5, colour);
        fillCircle(s_, x + r / 2, y, r * 3 / 5, colour);
        fillTriangle(s_, {x - r, y + r / 5}, {x + r, y + r / 5}, {x, y + r * 3 / 2}, colour);
        thickLine(s_, {x - r / 4, y - r / 2}, {x - r / 3, y - r * 3 / 2}, r / 5, rgb(80, 120, 220));
        thickLine(s_, {x + r / 4, y - r / 2}, {x + r / 3, y - r * 3 / 2}, r / 5, rgb(230, 70, 70));
    }
    void lungs(int x, int y, int r) {
        thickLine(s_, {x, y - r * 2}, {x, y - r / 2}, r / 4, rgb(240, 230, 220));
        // The side of -1 or 1 mirrors one set of offsets, giving a branch and a lung on the left
        // and on the right.
        for (int side : {-1, 1}) {
            thickLine(s_, {x, y - r / 2}, {x + side * r / 2, y - r / 4}, r / 6, rgb(240, 230, 220));
            fillEllipse(s_, x + side * r * 3 / 4, y + r / 4, r / 2, r, rgb(240, 130, 150));
        }
    }
    void eye(int x, int y, int r, Uint32 iris) {
        fillEllipse(s_, x, y, r, r / 2, rgb(255, 255, 255));
        fillCircle(s_, x, y, r / 3, iris);
        fillCircle(s_, x, y, r / 7, rgb(20, 20, 20));
        // The added 1 keeps the highlight visible on small eyes: the robot's eyes at size 110 have
        // r = 18, and 18 / 16 + 1 is 2.
        fillCircle(s_, x + r / 8, y - r / 8, r / 16 + 1, rgb(255, 255, 255));
    }
    // Four arcs open to the right from (x, y), at a quarter, half, three quarters and all of r.
    // Each has 13 dots from -60 to +60 degrees, so the dots stand further apart on the outer arcs.
    void waves(int x, int y, int r, Uint32 colour) {
        for (int ring = 1; ring <= 4; ++ring)
            for (int a = -6; a <= 6; ++a) {
                double t = a * kPi / 18;
                fillCircle(s_, x + static_cast<int>(std::cos(t) * r * ring / 4), y + static_cast<int>(std::sin(t) * r * ring / 4), 4,
                           colour);
            }
    }
    // The white beam and the coloured rays are painted before the glass, which covers their inner
    // ends and makes them seem to pass through it.
    void prism(int x, int y, int size) {
        thickLine(s_, {x - size * 2, y + size / 4}, {x - size / 3, y}, 6, rgb(255, 255, 255));
        const int bands[][3] = {{240, 60, 60}, {250, 150, 40}, {250, 220, 60}, {90, 200, 90}, {70, 140, 240}, {140, 90, 220}};
        for (int b = 0; b < 6; ++b)
            thickLine(s_, {x + size / 3, y}, {x + size * 2, y - size / 2 + b * size / 5}, 6, rgb(bands[b][0], bands[b][1], bands[b][2]));
        fillTriangle(s_, {x, y - size}, {x - size * 2 / 3, y + size / 2}, {x + size * 2 / 3, y + size / 2}, rgb(200, 230, 250));
    }
    // The pale skin is laid over the top edge of the red side, so the flat rectangle reads as a
    // round drum.
    void drum(int x, int y, int r) {
        fillRect(s_, x - r, y - r / 2, r * 2, r, rgb(230, 70, 70));
        fillEllipse(s_, x, y - r / 2, r, r / 3, rgb(250, 240, 220));
        for (int i = 0; i < 5; ++i)
            thickLine(s_, {x - r + i * r / 2, y - r / 2}, {x - r + i * r / 2 + r / 4, y + r / 2}, 3, rgb(255, 210, 60));
        thickLine(s_, {x + r / 2, y - r}, {x + r * 3 / 2, y - r * 2}, 6, rgb(150, 100, 60));
    }
    // The tooth count is drawn per gear, and every third tooth, from the first, takes a bright
    // colour. Together with the uneven tooth sizes this makes a gear look different as it is
    // turned.
    void gear(int x, int y, int r, Uint32 colour) {
        int teeth = pick(7, 12);
        for (int a = 0; a < teeth; ++a) {
            double t = a * 2 * kPi / teeth;
            fillCircle(s_, x + static_cast<int>(std::cos(t) * r), y + static_cast<int>(std::sin(t) * r), r / 5 + pick(-2, 3),
                       a % 3 ? colour : bright());
        }
        // Painted after the teeth, so only their outer parts stick out past the rim.
        fillCircle(s_, x, y, r * 9 / 10, colour);
        fillCircle(s_, x, y, r / 3, rgb(60, 60, 70));
        // An angle of 2.1 radians is close to a third of a turn, which spaces the three holes
        // evenly.
        for (int hole = 0; hole < 3; ++hole)
            fillCircle(s_, x + static_cast<int>(std::cos(hole * 2.1) * r * 0.6), y + static_cast<int>(std::sin(hole * 2.1) * r * 0.6),
                       r / 8, bright());
    }
    // Here y lies within the trunk, not at the feet: the feet reach y + size * 3 / 4 and the
    // aerial's knob sits at y - size * 2. Placing a robot on the ground therefore needs y well
    // above it.
    void robot(int x, int y, int size, Uint32 body) {
        fillRoundRect(s_, x - size / 2, y - size * 3 / 2, size, size * 2 / 3, 10, body);
        eye(x - size / 5, y - size * 7 / 6, size / 6, rgb(40, 180, 240));
        eye(x + size / 5, y - size * 7 / 6, size / 6, rgb(40, 180, 240));
        fillRoundRect(s_, x - size * 2 / 3, y - size * 3 / 4, size * 4 / 3, size, 10, body);
        for (int i = 0; i < 3; ++i) fillCircle(s_, x - size / 3 + i * size / 3, y - size / 3, size / 10, rgb(250, 90 + i * 60, 60));
        for (int side : {-1, 1}) {
            thickLine(s_, {x + side * size * 2 / 3, y - size / 2}, {x + side * size, y}, size / 6, body);
            fillRect(s_, x + side * size / 4 - size / 8, y + size / 4, size / 4, size / 2, body);
        }
        thickLine(s_, {x, y - size * 3 / 2}, {x, y - size * 2}, 4, rgb(60, 60, 70));
        fillCircle(s_, x, y - size * 2, 8, rgb(250, 80, 80));
    }
    // Here y is the foot of the mountain and y - size its top. The three lava streams are there
    // whether it erupts or not.
    void volcano(int x, int y, int size, bool erupting) {
        fillTriangle(s_, {x - size, y}, {x + size, y}, {x, y - size}, rgb(130, 90, 70));
        fillRect(s_, x - size / 5, y - size, size * 2 / 5, size / 6, rgb(130, 90, 70));
        for (int i = 0; i < 3; ++i)
            thickLine(s_, {x - size / 10 + i * size / 10, y - size}, {x - size / 3 + i * size / 3, y - size / 3}, 10, rgb(250, 90, 30));
        // Smoke is drawn only here, so a quiet volcano takes no random draws. The pick from 20 to
        // size / 2 needs a size of at least 40.
        if (erupting)
            for (int i = 0; i < 6; ++i)
                fillCircle(s_, x + pick(-size / 2, size / 2), y - size - pick(20, size / 2), pick(12, 30), rgb(150, 150, 160));
    }
    // Only the red channel varies, from 110 to 150, which keeps rocks between grey and brown. Each
    // rock costs one random draw.
    void rock(int x, int y, int r) { fillEllipse(s_, x, y, r, r * 2 / 3, rgb(110 + pick(0, 40), 100, 95)); }
    // The trunk leans right by h / 6, and five fronds leave its top at 30, 60, 90, 120 and 150
    // degrees. Their height is halved against their width, which flattens the crown.
    void palm(int x, int y, int h) {
        thickLine(s_, {x, y}, {x + h / 6, y - h}, 10, rgb(150, 100, 50));
        for (int a = 0; a < 5; ++a) {
            double t = kPi / 6 + a * kPi / 6;
            thickLine(s_, {x + h / 6, y - h},
                      {x + h / 6 + static_cast<int>(std::cos(t) * h / 2), y - h - static_cast<int>(std::sin(t) * h / 4)}, 8,
                      rgb(60, 170, 70));
        }
    }

private:
    SDL_Surface* s_;
    std::mt19937 random_;
};

// The page's main picture: its subject, large, in the middle of the page (books from 1).
void drawSubject(PageArt& art, int book, int page) {
    const int cx = 400, cy = 310;
    // The key joins book and page into one number, so book 7, page 3 is case 73. Pages run from 0
    // to 4 here although books start at 1; that keeps the keys from 10 to 104 apart. A key without
    // a case draws nothing.
    switch (book * 10 + page) {
        case 10:
            // The earth's path round the sun, and the moon beside the earth.
            for (int k = 0; k < 72; ++k) {
                // Each of the 72 pieces covers 5 degrees and ends where the next begins, so the
                // flattened ring closes. It comes before the sun and the planets, which then lie
                // over it.
                double t0 = k * kPi / 36, t1 = (k + 1) * kPi / 36;
                thickLine(art.s(), {330 + static_cast<int>(std::cos(t0) * 240), 320 + static_cast<int>(std::sin(t0) * 70)},
                          {330 + static_cast<int>(std::cos(t1) * 240), 320 + static_cast<int>(std::sin(t1) * 70)}, 3,
                          art.rgb(200, 210, 255));
            }
            // The comma operator runs its parts from left to right, here and in the cases below.
            // That order decides which shape lies on top and which takes its random numbers first.
            art.sun(260, 300, 80), art.planet(560, 330, 45, art.rgb(60, 140, 230), false);
            art.moon(640, 260, 16, 8);
            break;
        case 11:
            // The offsets run -50, -25, 0, 25, 50, so the lit edge moves from the right side to
            // the left and the middle moon is fully dark.
            for (int i = 0; i < 5; ++i) art.moon(130 + i * 135, 300, 50, -50 + i * 25);
            break;
        case 12:
            art.sun(110, 300, 50), art.planet(300, 280, 45, art.rgb(230, 150, 70), false);
            art.planet(520, 320, 60, art.rgb(240, 200, 120), true), art.planet(690, 270, 30, art.rgb(220, 80, 60), false);
            break;
        case 13: art.constellation(250, 260, 150), art.constellation(560, 340, 140); break;
        case 14: art.rocket(cx, cy + 40, 230); break;
        case 20: art.egg(320, 320, 90), art.egg(480, 330, 70), art.egg(400, 390, 60); break;
        case 21: art.dinosaur(cx, cy + 40, 130, true, art.rgb(110, 180, 90)); break;
        case 22: art.dinosaur(cx - 20, cy + 40, 130, false, art.rgb(200, 110, 60)); break;
        case 23: art.bird(300, 260, 160, art.rgb(150, 120, 200)), art.bird(560, 360, 110, art.rgb(200, 120, 140)); break;
        case 24: art.bone(300, 300, 160), art.bone(520, 380, 120), art.bone(450, 250, 90); break;
        case 30: art.fish(300, 280, 90, art.rgb(250, 150, 40), false), art.fish(540, 360, 70, art.rgb(240, 90, 160), false); break;
        case 31:
            art.coral(280, 470, 300, art.rgb(250, 110, 120)), art.coral(520, 470, 260, art.rgb(250, 180, 60));
            art.fish(420, 260, 45, art.rgb(250, 130, 30), false);
            break;
        case 32: art.fish(cx, cy, 200, art.rgb(70, 110, 190), false); break;
        case 33: art.octopus(300, 260, 80, art.rgb(230, 90, 90)), art.octopus(540, 300, 60, art.rgb(240, 170, 90)); break;
        case 34: art.fish(cx, cy, 130, art.rgb(90, 80, 120), true); break;
        case 40:
            art.leaf(200, 380, 90, art.rgb(90, 190, 90)), art.bug(600, 280, 90, 4, 0, 2, art.rgb(60, 50, 40), art.rgb(250, 140, 200));
            break;
        case 41:
            // No wings, stripes or spots: body, legs, head and feelers alone make an ant. The
            // middle one stands 60 pixels lower.
            for (int i = 0; i < 3; ++i) art.bug(250 + i * 150, 300 + (i % 2) * 60, 50, 0, 0, 0, art.rgb(80, 40, 30), 0);
            break;
        case 42:
            art.flower(260, 260, 60, art.rgb(250, 120, 170)), art.bug(520, 300, 80, 2, 4, 0, art.rgb(250, 200, 40), art.rgb(230, 240, 255));
            break;
        case 43: art.bug(cx, cy, 110, 2, 0, 7, art.rgb(230, 50, 40), art.rgb(230, 50, 40)); break;
        case 44: art.bug(cx, cy, 80, 4, 5, 0, art.rgb(60, 130, 220), art.rgb(210, 235, 255)); break;
        case 50: art.sun(240, 260, 70), art.cloud(540, 300, 160, art.rgb(255, 255, 255)); break;
        case 51:
            art.cloud(400, 220, 200, art.rgb(200, 205, 220));
            // Two rows of six drops, at y = 330 and y = 400, painted after the cloud.
            for (int i = 0; i < 12; ++i) art.drop(200 + (i % 6) * 80, 330 + (i / 6) * 70, 12, art.rgb(70, 140, 240));
            break;
        case 52:
            art.rainbow(cx, cy + 140, 280), art.cloud(160, 430, 120, art.rgb(255, 255, 255)),
                art.cloud(640, 430, 120, art.rgb(255, 255, 255));
            break;
        case 53: art.snowflake(250, 280, 90, art.rgb(255, 255, 255)), art.snowflake(540, 340, 70, art.rgb(220, 240, 255)); break;
        case 54: art.cloud(400, 200, 220, art.rgb(90, 90, 110)), art.lightning(360, 260, 220); break;
        case 60: art.leaf(330, 330, 70, art.rgb(120, 200, 90)), art.leaf(470, 300, 80, art.rgb(90, 180, 80)), art.rock(400, 420, 50); break;
        case 61: art.flower(cx, cy - 60, 100, art.rgb(250, 110, 150)); break;
        case 62: art.leaf(cx, cy, 200, art.rgb(80, 180, 80)), art.sun(680, 170, 40); break;
        case 63:
            for (int i = 0; i < 3; ++i) {
                // The middle fruit is raised by 40 pixels through (i % 2) * 40. Stem and leaf use
                // the same term and must keep it to stay attached.
                fillCircle(art.s(), 250 + i * 150, 320 - (i % 2) * 40, 60, art.rgb(230, 50 + i * 60, 50));
                thickLine(art.s(), {250 + i * 150, 262 - (i % 2) * 40}, {250 + i * 150, 240 - (i % 2) * 40}, 6, art.rgb(110, 70, 30));
                art.leaf(280 + i * 150, 245 - (i % 2) * 40, 24, art.rgb(70, 170, 60));
            }
            break;
        case 64: art.tree(260, 480, 280, art.rgb(80, 170, 80)), art.tree(540, 480, 260, art.rgb(240, 150, 50)); break;
        case 70: art.bone(300, 260, 180), art.bone(480, 340, 160), art.bone(360, 420, 120); break;
        case 71: art.heart(cx, cy - 20, 120, art.rgb(230, 60, 70)); break;
        case 72: art.lungs(cx, cy, 110); break;
        case 73: art.cloud(cx, cy, 200, art.rgb(240, 160, 150)), art.waves(cx - 40, cy, 120, art.rgb(200, 90, 90)); break;
        case 74: art.eye(280, 300, 110, art.rgb(90, 150, 80)), art.waves(560, 300, 150, art.rgb(80, 80, 200)); break;
        case 80: art.sun(180, 220, 50), art.rock(420, 330, 70), art.rock(560, 380, 110); break;
        case 81:
            // The pale bar is the mirror, from x = 392 to 408. The twin robots stand 120 pixels to
            // either side of its middle at 400, so one reads as the other's reflection.
            fillRect(art.s(), 392, 150, 16, 320, art.rgb(220, 240, 255));
            art.robot(280, 440, 110, art.rgb(120, 190, 250)), art.robot(520, 440, 110, art.rgb(120, 190, 250));
            break;
        case 82: art.prism(cx, cy, 140); break;
        case 83: art.waves(250, 300, 260, art.rgb(255, 230, 90)), art.drum(560, 330, 90); break;
        case 84: art.drum(260, 340, 100), art.waves(520, 300, 160, art.rgb(255, 255, 255)); break;
        case 90: art.gear(260, 300, 70, art.rgb(250, 180, 60)), art.robot(520, 440, 110, art.rgb(250, 120, 80)); break;
        case 91:
            art.gear(300, 280, 100, art.rgb(250, 200, 60)), art.gear(470, 360, 70, art.rgb(80, 180, 230)),
                art.gear(600, 250, 50, art.rgb(240, 90, 90));
            break;
        case 92: art.eye(300, 300, 120, art.rgb(60, 200, 240)), art.waves(500, 300, 200, art.rgb(90, 240, 200)); break;
        // The eye must follow the gear, for it sits over the gear's hub.
        case 93: art.gear(cx, cy + 40, 130, art.rgb(90, 100, 120)), art.eye(cx, cy + 20, 60, art.rgb(90, 240, 120)); break;
        case 94: art.robot(cx, cy + 170, 170, art.rgb(230, 235, 245)); break;
        case 100: art.volcano(cx, 480, 260, false); break;
        case 101: art.volcano(300, 480, 200, true), art.rock(600, 430, 60), art.rock(660, 460, 40); break;
        case 102: art.volcano(250, 480, 160, true), art.cloud(540, 220, 200, art.rgb(130, 130, 140)); break;
        case 103: art.rock(cx, 400, 200), art.waves(cx, 300, 160, art.rgb(255, 255, 255)); break;
        case 104: art.volcano(300, 430, 140, false), art.palm(560, 440, 180); break;
        default: break;
    }
}

// A pattern over the whole sky: small shapes on a loose grid, each of its own shape, size,
// colour and turn, so that every part of the page has detail of its own and no two parts
// look alike.
void drawPattern(PageArt& art, const Book& b) {
    // A shift of up to 9 pixels on a grid of 30 keeps neighbouring centres at least 12 pixels
    // apart along the grid. The first row, at 96, starts below the title band, which ends at 82.
    const int step = 30;
    for (int gy = 96; gy < 500; gy += step)
        for (int gx = 20; gx < kPageWidth - 10; gx += step) {
            int x = gx + art.pick(-9, 9), y = gy + art.pick(-9, 9), r = art.pick(3, 8);
            // About one shape in four is in a palette colour. The others stay within 80 of the sky
            // in each channel, so the pattern is varied without drowning the subject.
            Uint32 colour = art.pick(0, 3) == 0
                                ? art.bright()
                                : art.rgb(b.sky.r + art.pick(-80, 80), b.sky.g + art.pick(-80, 80), b.sky.b + art.pick(-80, 80));
            double turn = art.pick(0, 359) * kPi / 180;
            // Gives the point at distance d from the shape's centre, at angle a past the shape's
            // random turn. Corners taken through it all rotate together.
            auto at = [&](double a, int d) {
                return SDL_Point{x + static_cast<int>(std::cos(turn + a) * d), y + static_cast<int>(std::sin(turn + a) * d)};
            };
            switch (art.pick(0, 5)) {
                case 0: fillCircle(art.s(), x, y, r, colour); break;
                // Angles of 0, 2.1 and 4.2 radians are about a third of a turn apart, so the
                // triangle is nearly equal-sided.
                case 1: fillTriangle(art.s(), at(0, r + 2), at(2.1, r + 2), at(4.2, r + 2), colour); break;
                case 2: fillRect(art.s(), x - r / 2 - 1, y - r / 2 - 1, r + 2, r + 2, colour); break;
                case 3: {
                    // A ring of its own thickness with its hole a little off its middle.
                    fillCircle(art.s(), x, y, r + 1, colour);
                    SDL_Point hole = at(0, art.pick(0, 2));
                    // Painting the hole in the sky's plain colour turns the disc into a ring. For
                    // r = 3 the subtraction can reach -1, hence the minimum of 1.
                    fillCircle(art.s(), hole.x, hole.y, std::max(1, r - art.pick(2, 4)), art.rgb(b.sky.r, b.sky.g, b.sky.b));
                    break;
                }
                case 4: thickLine(art.s(), at(0, r + 3), at(kPi, r + 3), 3, colour); break;
                default:
                    thickLine(art.s(), at(0, r + 2), at(kPi, r + 2), 2, colour);
                    thickLine(art.s(), at(kPi / 2, r + 2), at(-kPi / 2, r + 2), 2, colour);
                    break;
            }
            // A dot of another colour beside most shapes, somewhere of its own: shapes alike
            // in themselves differ by their neighbours.
            if (art.pick(0, 2) > 0) {
                // The dot's centre is 3 to 7 pixels beyond r, in any direction. This adds three or
                // more random draws for two shapes in three, so the draws per cell vary.
                SDL_Point dot = at(art.pick(0, 359) * kPi / 180, r + art.pick(3, 7));
                fillCircle(art.s(), dot.x, dot.y, art.pick(1, 3), art.bright());
            }
        }
}

// Small things spread over the page, its book's own.
void drawDecor(PageArt& art, int book) {
    for (int i = 0; i < 40; ++i) {
        // The range keeps centres 30 pixels from the sides and between the title and sentence
        // bands.
        int x = art.pick(30, kPageWidth - 30), y = art.pick(90, 490);
        // Books count from 0 here but from 1 in drawSubject, and paint passes each its own form.
        switch (book) {
            case 0: {
                // Far moons, each two-coloured and lit from a side of its own.
                int r = art.pick(4, 10);
                fillCircle(art.s(), x, y, r, art.bright());
                double t = art.pick(0, 359) * kPi / 180;
                // The second disc is shifted by r / 2 with a radius of 2r / 3, so it reaches just
                // past the first one's edge and cuts a bite out of it instead of lying inside.
                fillCircle(art.s(), x + static_cast<int>(std::cos(t) * r / 2), y + static_cast<int>(std::sin(t) * r / 2), r * 2 / 3,
                           art.bright());
                break;
            }
            case 1: art.leaf(x, y, art.pick(10, 18), art.rgb(70, 150, 60)); break;
            case 2: fillCircle(art.s(), x, y, art.pick(5, 12), art.rgb(200, 235, 255)); break;
            case 3: fillCircle(art.s(), x, y, art.pick(4, 8), art.bright()); break;
            case 4: art.drop(x, y, art.pick(4, 9), art.rgb(art.pick(200, 255), art.pick(220, 255), 255)); break;
            case 5: fillTriangle(art.s(), {x, y}, {x + 8, y}, {x + 4, y - art.pick(12, 24)}, art.rgb(60, 140, 60)); break;
            case 6: fillCircle(art.s(), x, y, 9, art.rgb(255, 200, 200)), fillCircle(art.s(), x, y, 3, art.rgb(200, 80, 80)); break;
            case 7:
                thickLine(art.s(), {x - 8, y}, {x + 8, y}, 3, art.rgb(255, 250, 180)),
                    thickLine(art.s(), {x, y - 8}, {x, y + 8}, 3, art.rgb(255, 250, 180));
                break;
            case 8:
                fillRect(art.s(), x, y, 10, 10, art.rgb(90, 100, 120)), fillCircle(art.s(), x + 5, y + 5, 2, art.rgb(220, 220, 230));
                break;
            default: art.rock(x, y, art.pick(6, 14)); break;
        }
    }
}

}  // namespace

// Out-of-range numbers are clamped just as in paint, so both speak of the same page: title(12, 7)
// is the last page of the last book. The text is a literal that the caller must not free.
const char* PagePainter::title(int book, int page) { return kPages[std::clamp(book, 0, 9)][std::clamp(page, 0, 4)].title; }

// Returns a new surface that the caller owns and must free with SDL_FreeSurface, or null if SDL
// cannot create one. The fonts are only used here and stay open. The painting order matters
// throughout, both for what covers what and for the run of random numbers.
SDL_Surface* PagePainter::paint(int book, int page, const Fonts& fonts) {
    // Clamped before anything else, because both numbers index kPages and feed the seed.
    book = std::clamp(book, 0, 9);
    page = std::clamp(page, 0, 4);
    TTF_Font* titleFont = fonts.title;
    TTF_Font* textFont = fonts.text;
    TTF_Font* smallFont = fonts.small;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kPageWidth, kPageHeight, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    // The factor 131 is larger than the widest page step, 4 * 17 = 68, so all fifty pages get
    // different seeds. Book 2, page 3 gives 262 + 51 + 5 = 318.
    PageArt art(surface, static_cast<unsigned>(book * 131 + page * 17 + 5));
    const Book& b = ArtDrawing::book(book);
    // The sky of the book's colour, a little lighter or darker on each page.
    int tint = page * 12 - 24;
    // One row at a time, since the colour changes with y. The tint runs from -24 on the first page
    // to +24 on the fifth, and the sky also grows lighter downwards: at y = 480 red gains 40,
    // green 34 and blue 30.
    for (int y = 0; y < kPageHeight; ++y)
        fillRect(surface, 0, y, kPageWidth, 1, art.rgb(b.sky.r + tint + y / 12, b.sky.g + tint + y / 14, b.sky.b + tint + y / 16));
    // Soft shapes of the sky's own colours all over: no part of the page is plain, so the
    // tracker finds it by any part that shows.
    for (int i = 0; i < 28; ++i) {
        int x = art.pick(20, kPageWidth - 20), y = art.pick(90, 500), r = art.pick(14, 56);
        Uint32 colour = art.rgb(b.sky.r + art.pick(-50, 50), b.sky.g + art.pick(-50, 50), b.sky.b + art.pick(-50, 50));
        // The shapes take turns: rounded box, disc, triangle. The triangle's tip takes one more
        // random draw than the others do.
        if (i % 3 == 0) fillRoundRect(surface, x - r, y - r / 2, 2 * r, r, r / 3, colour);
        else if (i % 3 == 1) fillCircle(surface, x, y, r, colour);
        else fillTriangle(surface, {x - r, y + r / 2}, {x + r, y + r / 2}, {x + art.pick(-r, r), y - r}, colour);
    }
    // Both go under the ground, the subject and the text, so their fine detail fills the open sky
    // but never crosses the picture or the words.
    drawPattern(art, b);
    drawDecor(art, book);
    // The ground strip covers the pattern and decor between y = 470 and 510.
    fillRect(surface, 0, 470, kPageWidth, 40, art.rgb(b.sky.r / 2 + 60, b.sky.g / 2 + 60, b.sky.b / 2 + 40));
    // The step is drawn anew after each rock, so the gaps vary from 50 to 90 pixels and the number
    // of rocks differs between pages.
    for (int x = 20; x < kPageWidth; x += art.pick(50, 90)) art.rock(x, 490 + art.pick(-8, 8), art.pick(6, 16));
    drawSubject(art, book + 1, page);
    // Labels on white tags, spread by the page's own seed.
    const Page& text = kPages[book][page];
    SDL_Color ink{40, 40, 60, 255};
    for (int i = 0; i < 3; ++i) {
        // Tags sit near x = 130, 400 and 670, and the middle one hangs 300 lower. With shifts of
        // 40 either way, neighbours stay at least 190 pixels apart, more than a tag's width of
        // 140.
        int x = 130 + i * 270 + art.pick(-40, 40), y = art.pick(110, 160) + (i == 1 ? 300 : 0);
        fillRoundRect(surface, x - 70, y - 22, 140, 44, 14, art.rgb(255, 255, 255));
        blitCentred(TTF_RenderUTF8_Blended(smallFont, text.labels[i], ink), surface, x, y);
    }
    // The title band with the book's and page's number, and the sentence below.
    fillRoundRect(surface, 24, 20, kPageWidth - 48, 62, 18, art.rgb(255, 255, 255));
    // The badge box spans x 36 to 156 and y 28 to 74, which puts its centre at (96, 51), where its
    // text goes.
    fillRoundRect(surface, 36, 28, 120, 46, 14, art.rgb(b.sky.r, b.sky.g, b.sky.b));
    // Readers count from 1, so book 0, page 2 shows as book 1, page 3.
    std::string badge = std::to_string(book + 1) + "권 " + std::to_string(page + 1) + "쪽";
    blitCentred(TTF_RenderUTF8_Blended(smallFont, badge.c_str(), SDL_Color{255, 255, 255, 255}), surface, 96, 51);
    // Moved 50 pixels right of the middle to leave room for the badge. The gaps call below repeats
    // this centre and has to change with it.
    blitCentred(TTF_RenderUTF8_Blended(titleFont, text.title, ink), surface, kPageWidth / 2 + 50, 51);
    fillRoundRect(surface, 24, 520, kPageWidth - 48, 56, 16, art.rgb(255, 255, 255));
    blitCentred(TTF_RenderUTF8_Blended(textFont, text.sentence, ink), surface, kPageWidth / 2, 548);
    // The bands' ends carry marks of the page's own: its number in a coloured ring at the
    // title's end, and a small flower at each end of the sentence.
    fillCircle(surface, kPageWidth - 70, 51, 22, art.rgb(b.sky.r / 2 + 40, b.sky.g / 2 + 40, b.sky.b / 2 + 60));
    // The white disc leaves a ring 7 pixels wide of the coloured one beneath.
    fillCircle(surface, kPageWidth - 70, 51, 15, art.rgb(255, 255, 255));
    blitCentred(TTF_RenderUTF8_Blended(smallFont, std::to_string(page + 1).c_str(), ink), surface, kPageWidth - 70, 51);
    // Small marks in strong colours along the white bands' empty stretches.
    auto marks = [&](int x0, int x1, int y, int count) {
        static const int strong[][3] = {{220, 60, 60}, {40, 120, 220}, {40, 160, 80}, {150, 70, 200}, {240, 130, 20}};
        for (int i = 0; i < count; ++i) {
            const int* c = strong[art.pick(0, 4)];
            // Splits the stretch into count equal slots and shifts each mark by at most half a
            // slot, so marks keep their order. From 170 to 290 with a count of 4, slots are 30
            // wide and shifts 0 to 15. The count must not be 0, which the + 1 in gaps ensures.
            int x = x0 + (x1 - x0) * i / count + art.pick(0, (x1 - x0) / count / 2), yy = y + art.pick(-10, 10), r = art.pick(4, 8);
            if (i % 2) fillCircle(surface, x, yy, r, art.rgb(c[0], c[1], c[2]));
            else fillTriangle(surface, {x - r, yy + r}, {x + r, yy + r}, {x + art.pick(-r, r), yy - r}, art.rgb(c[0], c[1], c[2]));
        }
    };
    // Measures the text with its own font and puts marks only left and right of it. Font, words
    // and centre must match those used to draw the text, or marks would land on the letters.
    auto gaps = [&](TTF_Font* font, const char* words, int centre, int from, int to, int y) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font, words, &w, &h);
        // Keeps 24 pixels clear on each side of the words, more than the largest mark's radius of
        // 8.
        int left = centre - w / 2 - 24, right = centre + w / 2 + 24;
        // Short stretches stay empty. Words wider than the band make the difference negative, so
        // they get no marks either.
        if (left - from > 30) marks(from, left, y, (left - from) / 36 + 1);
        if (to - right > 30) marks(right, to, y, (to - right) / 36 + 1);
    };
    // Starts right of the badge, which ends at 156, and stops before the number ring, whose left
    // edge is at kPageWidth - 92.
    gaps(titleFont, text.title, kPageWidth / 2 + 50, 170, kPageWidth - 100, 51);
    // The limits of 90 clear the flowers at both ends, whose petals reach 18 pixels from a centre
    // 60 pixels inside the page's edge.
    gaps(textFont, text.sentence, kPageWidth / 2, 90, kPageWidth - 90, 548);
    for (int x : {60, kPageWidth - 60}) {
        Uint32 petal = art.bright();
        for (int k = 0; k < 5; ++k) {
            // Each petal is turned up to 60 degrees past its own fifth of the circle. As that is
            // less than the 72 degrees between petals, they keep their order while the flower
            // comes out uneven.
            double t = k * 2 * kPi / 5 + art.pick(0, 60) * kPi / 180;
            fillCircle(surface, x + static_cast<int>(std::cos(t) * 11), 548 + static_cast<int>(std::sin(t) * 11), 7, petal);
        }
        fillCircle(surface, x, 548, 6, art.rgb(255, 200, 40));
    }
    // A frame of coloured tiles in an order of the page's own, so its edge and corners stand out.
    for (int x = 0; x < kPageWidth; x += 40) {
        // The frame comes last, so nothing painted earlier shows through it. Each tile draws its
        // own colour, and two neighbours may happen to match.
        fillRect(surface, x, 0, 40, 12, art.bright());
        fillRect(surface, x, kPageHeight - 12, 40, 12, art.bright());
    }
    // Painted after the top and bottom rows, so the side tiles win in the corners.
    for (int y = 0; y < kPageHeight; y += 40) {
        fillRect(surface, 0, y, 12, 40, art.bright());
        fillRect(surface, kPageWidth - 12, y, 12, 40, art.bright());
    }
    return surface;
}
