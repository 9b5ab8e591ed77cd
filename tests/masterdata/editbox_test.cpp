/*
 * Tests a record dialog over an operator's price list, in which each box writes to and reads from
 * its column by its own rule. The fixture opens the price command for a fresh operator before it
 * builds the dialog. Each test fills the boxes, presses the first command button and reads the
 * newest stored row back through SQL. Every test runs once for each database engine.
 */
#include "MasterdataFixture.h"

#include "core/Module1.h"
#include "core/EditDialog.h"
#include "platform/data/Recordset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

// The command name is shared by the dialog and the fixture, so both work on the same recordset.
const QString kPrices = QStringLiteral("sqlCenik_podle_provozovatele");

// A record dialog over an operator's price items with every kind of box.
class PriceBoxes : public editdialog::EditDialog {
public:
    explicit PriceBoxes(qint32 operatorId) : EditDialog(QStringLiteral("PriceBoxes"))
    {
        // Only an editable combo box has edit text, so without this the code typed in by addItem
        // would not reach the box.
        kod->setEditable(true);
        addBox({QStringLiteral("kod"), kod, QStringLiteral("Kód:"), 10, true});
        editdialog::EditBox volume{QStringLiteral("objem_min"), objem, QStringLiteral("Objem od:")};
        volume.rule = editdialog::BoxRule::LeadingNumber;
        addBox(volume);
        editdialog::EditBox price{QStringLiteral("cena"), cena, QStringLiteral("Základní sazba:")};
        price.rule = editdialog::BoxRule::LeadingNumber;
        price.unwrittenWhenEmpty = true;
        addBox(price);
        editdialog::EditBox tick{QStringLiteral("koruny"), procenta};
        tick.rule = editdialog::BoxRule::Flag;
        // Inverted means a ticked box writes koruny as 0 and a stored true shows as unticked, as
        // the tests check.
        tick.inverted = true;
        addBox(tick);
        editdialog::EditBox percent{QStringLiteral("cena_procenta"), txtProcenta,
                                    QStringLiteral("% ze základní sazby")};
        percent.rule = editdialog::BoxRule::LeadingNumber;
        percent.wholeLimit = 32767;
        // The rate box is enabled only while the tick is set, and a disabled box is neither
        // checked nor written.
        percent.enabledBy = procenta;
        addBox(percent);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(makeButtons());
        record().handlerIdentity = QStringLiteral("PriceBoxes.Command1_Click(Index As Integer)");
        record().command = kPrices;
        // Each run of the command gets the operator's id as its single argument.
        record().arguments = [operatorId] { return QVariantList{operatorId}; };
        // Only a newly added row gets the operator's id, so a save leaves id_provozovatel as it
        // was.
        record().writeAddOnly = [operatorId](data::Recordset& rs) {
            rs.setField(QStringLiteral("id_provozovatel"), operatorId);
        };
    }

    // In-class initializers run before the constructor body, so these boxes already exist when it
    // registers them.
    QComboBox* kod = new QComboBox(this);
    QLineEdit* objem = new QLineEdit(this);
    QLineEdit* cena = new QLineEdit(this);
    QCheckBox* procenta = new QCheckBox(this);
    QLineEdit* txtProcenta = new QLineEdit(this);
};

class EditBoxes : public MasterdataTest {
protected:
    void SetUp() override
    {
        MasterdataTest::SetUp();
        op = addOperator(QStringLiteral("Teplárna"));
        // Opens the price recordset for the operator before the dialog first uses it.
        DE1().run(kPrices, {op});
        dialog = std::make_unique<PriceBoxes>(op);
    }
    // Returns the listed columns of this operator's newest row, highest id first, or an empty list
    // when the operator has no rows.
    QVariantList stored(const QString& columns)
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT %1 FROM cenik WHERE id_provozovatel = %2 ORDER BY id DESC").arg(columns).arg(op)));
        QVariantList values;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i);
        return values;
    }
    void addItem(const QString& code, const QString& volume, const QString& price, bool percent, const QString& rate)
    {
        // Switching to add mode and clearing the boxes first keeps values from an earlier call out
        // of the new row.
        dialog->setMode(editdialog::EditMode::Add);
        dialog->clearBoxes();
        dialog->kod->setEditText(code);
        dialog->objem->setText(volume);
        dialog->cena->setText(price);
        dialog->procenta->setChecked(percent);
        dialog->txtProcenta->setText(rate);
        dialog->Command1_Click(0);
    }

    qint32 op = 0;
    std::unique_ptr<PriceBoxes> dialog;
    ScriptedDialogs dialogs;
};

// The number rule reads "1,5" as 1.5, "100 L" as 100 and "12 500" as 12500. An empty price is
// stored as NULL, and the ticked box stores koruny as 0. The whole-number rate stores "12.5" as 12
// and "13,5" as 14.
TEST_P(EditBoxes, NumbersTicksAndAnEmptyPriceAreWrittenByTheirRules)
{
    addItem(QStringLiteral("K1"), QStringLiteral("1,5"), QString(), true, QStringLiteral("12.5"));
    const QVariantList first = stored(QStringLiteral("kod, objem_min, cena, koruny, cena_procenta, id_provozovatel"));
    ASSERT_EQ(first.size(), 6);
    EXPECT_EQ(first.value(0).toString(), QStringLiteral("K1"));
    EXPECT_DOUBLE_EQ(first.value(1).toDouble(), 1.5);
    EXPECT_TRUE(first.value(2).isNull());
    EXPECT_EQ(first.value(3).toInt(), 0);
    EXPECT_EQ(first.value(4).toInt(), 12);
    EXPECT_EQ(first.value(5).toInt(), op);
    addItem(QStringLiteral("K2"), QStringLiteral("100 L"), QStringLiteral("12 500"), true, QStringLiteral("13,5"));
    const QVariantList second = stored(QStringLiteral("objem_min, cena, koruny, cena_procenta"));
    EXPECT_DOUBLE_EQ(second.value(0).toDouble(), 100);
    EXPECT_DOUBLE_EQ(second.value(1).toDouble(), 12500);
    EXPECT_EQ(second.value(3).toInt(), 14);
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

TEST_P(EditBoxes, FillingShowsPlainNumbersAndTheInvertedTickEnablesTheRate)
{
    addItem(QStringLiteral("K1"), QStringLiteral("2.25"), QStringLiteral("12500"), false, QString());
    // The command is run again so the recordset holds the row just added, and MoveLast selects it.
    DE1().run(kPrices, {op});
    DE1().recordset(kPrices)->MoveLast();
    dialog->fillFromCurrentRow();
    EXPECT_EQ(dialog->kod->currentText(), QStringLiteral("K1"));
    // Filling shows the stored 2.25 with a decimal comma, and 12500 with no digit grouping.
    EXPECT_EQ(dialog->objem->text(), QStringLiteral("2,25"));
    EXPECT_EQ(dialog->cena->text(), QStringLiteral("12500"));
    EXPECT_FALSE(dialog->procenta->isChecked());   // koruny true
    EXPECT_FALSE(dialog->txtProcenta->isEnabled());
    dialog->procenta->setChecked(true);
    EXPECT_TRUE(dialog->txtProcenta->isEnabled());

    // Every price row is set to NULL to check how the tick reads a missing value.
    execute(QStringLiteral("UPDATE cenik SET koruny = NULL"));
    DE1().run(kPrices, {op});
    dialog->fillFromCurrentRow();
    EXPECT_TRUE(dialog->procenta->isChecked());    // Null reads as a percentage
    EXPECT_TRUE(dialog->txtProcenta->isEnabled());
}

TEST_P(EditBoxes, ClearedTickAndEmptyPriceKeepTheStoredValues)
{
    addItem(QStringLiteral("K1"), QStringLiteral("1"), QStringLiteral("800"), true, QStringLiteral("40"));
    DE1().run(kPrices, {op});
    // In save mode an empty price is left unwritten, so 800 stays. The cleared tick writes koruny
    // as 1, and the now disabled rate keeps its stored 40.
    dialog->setMode(editdialog::EditMode::Save);
    dialog->fillFromCurrentRow();
    dialog->cena->clear();
    dialog->procenta->setChecked(false);
    dialog->Command1_Click(0);
    const QVariantList values = stored(QStringLiteral("cena, koruny, cena_procenta"));
    EXPECT_DOUBLE_EQ(values.value(0).toDouble(), 800);
    EXPECT_EQ(values.value(1).toInt(), 1);
    EXPECT_EQ(values.value(2).toInt(), 40);
    EXPECT_EQ(stored(QStringLiteral("id_provozovatel")).value(0).toInt(), op);
}

TEST_P(EditBoxes, APercentageBeyondTheLimitIsRefusedWithAMessage)
{
    // Answers OK to the single message box that the refused rate brings up.
    dialogs.answer(int(dialogs::vbOK));
    // A rate of 40000 is over the whole-number limit of 32767, so nothing is written and one
    // message names the box and the range.
    addItem(QStringLiteral("K9"), QStringLiteral("1"), QStringLiteral("1"), true, QStringLiteral("40000"));
    EXPECT_EQ(count(QStringLiteral("cenik"), QStringLiteral("id_provozovatel = ?"), {op}), 0);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().first(), QStringLiteral("V poli \"% ze základní sazby\" musí být celé číslo od -32767 do 32767."));
    // A cleared tick does not check a box it does not write.
    addItem(QStringLiteral("K9"), QStringLiteral("1"), QStringLiteral("1"), false, QStringLiteral("40000"));
    EXPECT_EQ(count(QStringLiteral("cenik"), QStringLiteral("id_provozovatel = ?"), {op}), 1);
}

// Runs every test of the suite once for each engine given by bothEngines.
INSTANTIATE_TEST_SUITE_P(Engines, EditBoxes, bothEngines(), engineTestName);

}  // namespace
