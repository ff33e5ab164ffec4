// The one place where each kind's table logic plugs in. A game whose table logic lands adds
// its case to createTableGame; until then its rooms run the test game.
#include "apps/devhall/room/TableGame.h"
#include "apps/devhall/room/TestTableGame.h"

namespace devhall {

TableShape tableShapeOf(uint16_t kindID) {
    TableShape shape;
    switch (kindID) {
        case 1000:  // Baccarat and hundred-player Niu Niu: one table for the whole room
        case 1003:
            shape.tableCount = 1;
            shape.chairCount = 100;
            shape.botCount = 4;
            shape.dynamicJoin = true;
            break;
        case 2000:  // Fight the Landlord
            shape.chairCount = 3;
            shape.botCount = 2;
            break;
        case 2001:  // Zha Jin Hua
        case 2004:  // five-card stud
            shape.chairCount = 5;
            shape.botCount = 3;
            break;
        case 2002:  // Texas Hold'em
            shape.chairCount = 9;
            shape.botCount = 3;
            break;
        case 2003:  // Niu Niu
            shape.chairCount = 4;
            shape.botCount = 3;
            break;
        case 2005:  // two-player Mahjong
            shape.chairCount = 2;
            shape.botCount = 1;
            break;
        default:
            break;
    }
    return shape;
}

std::unique_ptr<ITableGame> createTableGame(uint16_t kindID, ITableFrame& frame) {
    switch (kindID) {
        // case <kind>: return std::make_unique<C<Game>TableGame>(frame);
        default:
            return std::make_unique<CTestTableGame>(frame);
    }
}

}  // namespace devhall
