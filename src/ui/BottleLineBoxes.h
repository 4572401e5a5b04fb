#pragma once
#include "db/RecordModel.h"

#include <QObject>
#include <QString>

class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QGridLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace sw {

// The boxes of one bottle line as every deposit screen takes it: the drink,
// whole or opened, the bottles of a whole line or the remainder of an opened
// one, and the line's three buttons. They are made on the dialog itself,
// under the names the screens' tests find them by.
class BottleLineBoxes : public QObject
{
    Q_OBJECT

public:
    enum class Drink {
        Typed, // a list the operator types the drink's code into ("lcbFoodName")
        Picked // the name the drink picker fills in ("edtFoodName")
    };
    // monad: what the remainder is counted in, shown beside it; empty for
    // the visible cards, whose remainder is a share of the bottle.
    BottleLineBoxes(QWidget *dialog, Drink drink, const QString &monad);

    QComboBox *drinkList = nullptr; // Typed only
    QLineEdit *drinkName = nullptr; // Picked only
    QPushButton *pickDrink;
    QComboBox *openedFlag;
    QSpinBox *bottles;
    QDoubleSpinBox *remainder;
    QLabel *monad = nullptr; // with a monad only
    QPushButton *newLine = nullptr, *saveLine = nullptr, *deleteLine = nullptr;

    bool opened() const;
    // A whole line takes bottles and no remainder, an opened one the other
    // way round; the value the flag closes goes back to 0.
    void applyFlag();
    // A line shown for editing; the flag changes quietly.
    void show(bool opened, int bottles, double remainder);
    // A fresh line: no drink, whole, nothing counted.
    void clear();

    // The columns a deposit screen lists its lines under.
    static QList<RecordModel::Column> listColumns();

    // The rows "酒水项目:", "整瓶/开封:", "存量:", "余量:".
    void addTo(QFormLayout *form) const;
    // "&Z.新增", "&B保存", "&D删除": made where the screen's tab order wants them.
    void makeButtons();
    // The three buttons side by side.
    QLayout *buttons() const;

signals:
    // The operator changed the flag; the boxes already follow it.
    void flagChanged();
};

} // namespace sw
