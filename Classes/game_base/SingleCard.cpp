/*
 * Draws a card by moving the texture rectangle of one sprite over a sheet, without swapping
 * sprites. setCardData stores the byte but leaves the picture alone, so a new face appears only
 * after showExact. The show methods all pass through showCell, which keeps the cell within the
 * sheet.
 */
#include "game_base/SingleCard.h"

#include "engine/services/TextureCache.h"
#include "game_base/CardCells.h"

using namespace plat;

SingleCard* SingleCard::create(const std::string& sheetImage) {
    auto* card = new SingleCard();
    if (!card->init(sheetImage)) {
        card->release();
        return nullptr;
    }
    card->autorelease();
    return card;
}

bool SingleCard::init(const std::string& sheetImage) {
    if (!Node::init()) return false;
    m_sheetImage = sheetImage;
    Texture2D* sheet = TextureCache::getInstance()->addImage(sheetImage);
    if (sheet) {
        // Cell sizes must be set before cellRect is used below. A sheet of 1300 x 700 gives cells
        // of 100 x 140, so the back starts at (0, 560).
        m_fCellWidth = sheet->contentSize().width / 13;
        m_fCellHeight = sheet->contentSize().height / 5;
        m_pCard = Sprite::createWithTexture(sheet, cellRect(0, 4));
    } else {
        // An empty sprite keeps m_pCard usable when the sheet is missing; the cell size then stays
        // 0 and showCell changes nothing.
        m_pCard = Sprite::create();
    }
    addChild(m_pCard);
    setContentSize(Size(m_fCellWidth, m_fCellHeight));
    return true;
}

int SingleCard::getCardType() const { return pfGetCardImgY(m_cbCardData); }

// Columns count from 0 and numbers from 1, so column 12 is number 13.
int SingleCard::getCardNumber() const { return pfGetCardImgX(m_cbCardData) + 1; }

Rect SingleCard::cellRect(int column, int row) const {
    return Rect(static_cast<float>(column) * m_fCellWidth, static_cast<float>(row) * m_fCellHeight, m_fCellWidth,
                m_fCellHeight);
}

void SingleCard::showCell(int column, int row) {
    // A byte outside the sheet's 13 x 5 cells (no card) shows the back rather than a
    // rectangle off the sheet.
    if (column < 0 || column >= 13 || row < 0 || row >= 5) {
        column = 0;
        row = 4;
    }
    if (m_pCard->getTexture()) m_pCard->setTextureRect(cellRect(column, row));
}

void SingleCard::showExact() { showCell(pfGetCardImgX(m_cbCardData), pfGetCardImgY(m_cbCardData)); }
void SingleCard::showReverse() { showCell(0, 4); }
void SingleCard::showDisabled() { showCell(1, 4); }
void SingleCard::showDamage() { showCell(2, 4); }
