#pragma once

class QPageLayout;
class QPainter;

namespace tavi {

/// A printout that is laid out once and painted a page at a time, so a preview paints only the
/// pages it shows and keeps no page it does not show.
class PagedPrintout
{
public:
    virtual ~PagedPrintout() = default;

    /// Lays the pages out on `paper` (its margins are the printout's own); returns how many
    /// there are.
    virtual int layOut(const QPageLayout &paper) = 0;
    /// Paints page `index` (from 0) of the last layout. The painter's unit is 1/96 inch and its
    /// origin the top left corner inside the margins.
    virtual void paintPage(QPainter &painter, int index) const = 0;
    /// The margins `layOut` puts on the paper, in millimetres.
    virtual double marginMillimetres() const = 0;
};

}  // namespace tavi
