// The one place where each kind's table logic plugs in. A game whose table logic lands adds
// its case to createTableGame; until then its rooms run the test game.
#include "apps/devhall/room/TableGame.h"
#include "plaza_services/GameKinds.h"
#include "apps/devhall/room/TestTableGame.h"
#include "apps/devhall/room/landlord/LandlordTableGame.h"
#include "apps/devhall/room/mahjong/MahjongTableGame.h"

namespace devhall {

TableShape tableShapeOf(uint16_t kindID) {
    TableShape shape;
    switch (kindID) {
        case KIND_BACCARAT:  // one table for the whole room
        case KIND_BACOW:
            shape.tableCount = 1;
            shape.chairCount = 100;
            shape.botCount = 4;
            shape.dynamicJoin = true;
            break;
        case KIND_FIGHT_LL:
            shape.chairCount = 3;
            shape.botCount = 2;
            shape.minPlayers = 3;  // a hand needs all three chairs
            break;
        case KIND_ZHAJINHUA:
        case KIND_HKFIVE:
            shape.chairCount = 5;
            shape.botCount = 3;
            break;
        case KIND_DZ:
            shape.chairCount = 9;
            shape.botCount = 3;
            break;
        case KIND_COWCOW:
            shape.chairCount = 4;
            shape.botCount = 3;
            break;
        case KIND_TWOMJ:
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
        case KIND_FIGHT_LL: return std::make_unique<CLandlordTableGame>(frame);
        case KIND_TWOMJ: return std::make_unique<CMahjongTableGame>(frame);
        default:
            return std::make_unique<CTestTableGame>(frame);
    }
}

}  // namespace devhall
