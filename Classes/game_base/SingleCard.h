#pragma once
// One card drawn from a card sheet of 13 columns and 5 rows: the face of the card byte, the
// back (column 0 of row 4), the disabled look (column 1) and the damaged look (column 2).
#include <cstdint>
#include <string>

#include "engine/core/Node.h"
#include "engine/ui/Sprite.h"

class SingleCard : public plat::Node {
public:
    static SingleCard* create(const std::string& sheetImage);
    const char* className() const override { return "SingleCard"; }
    bool init(const std::string& sheetImage);

    void setCardData(uint8_t card) { m_cbCardData = card; }
    uint8_t getCardData() const { return m_cbCardData; }
    int getCardType() const;
    int getCardNumber() const;

    void showExact();
    void showReverse();
    void showDisabled();
    void showDamage();

    // The sheet rectangle of a cell.
    plat::Rect cellRect(int column, int row) const;
    plat::Sprite* cardSprite() const { return m_pCard; }
    float cellWidth() const { return m_fCellWidth; }
    float cellHeight() const { return m_fCellHeight; }

private:
    void showCell(int column, int row);

    uint8_t m_cbCardData = 0;
    std::string m_sheetImage;
    float m_fCellWidth = 0;
    float m_fCellHeight = 0;
    plat::Sprite* m_pCard = nullptr;  // a child
};
