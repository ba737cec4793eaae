/*
 * Builds a form from the descriptor's list of fields, one label and one input per column, and
 * hands back its content as text. It checks and stores nothing itself: the button emits valider,
 * and the receiver reads saisie(), marks a wrong field through champ() and closes the form. Inputs
 * are found by column name in _champs; the value of a list is kept apart in _valeursChoix.
 */
#include "secteurs/banque_coop/produit_form_coopec_sheet.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "secteurs/banque_coop/feuille_coopec.h"
#include "secteurs/banque_coop/produits_coopec.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/surface.h"

namespace produitFormCoopecSheet {
namespace {
using GenreChamp = ChampProduitCoopec::Genre;
}  // namespace

namespace {
// The stored number as text, 0 when missing.
QString nombre(const QVariant& v, produitFormCoopecSheet::GenreChamp genre) {
  if (v.isNull()) return QStringLiteral("0");
  return genre == produitFormCoopecSheet::GenreChamp::Reel ? enTexte::reel(v) : v.toString();
}
}  // namespace
}  // namespace produitFormCoopecSheet

ProduitFormCoopecSheet::ProduitFormCoopecSheet(const DescripteurProduitCoopec& d, Row produit,
                                               QWidget* parent)
    : QDialog(parent), _d(d) {
  const bool nouveau = produit.isEmpty();
  // Left unset for a new product, which is how the receiver tells an insert from an update.
  if (!nouveau) _id = produit.value(QStringLiteral("id")).toLongLong();
  QVBoxLayout* l = feuilleCoopec::preparer(this, "ProduitFormCoopecSheet");
  auto* titre =
      new QLabel(nouveau ? QStringLiteral("Nouveau produit") : QStringLiteral("Modifier produit"), this);
  titre->setObjectName(QStringLiteral("titreFormulaire"));
  titre->setProperty("role", "titre");
  l->addWidget(titre);
  auto* defile = defilement::zone(this);
  auto* contenu = surface::fond(defile, "transparent");
  auto* colonne = disposition::colonne(contenu, {0, 0, 8, 8}, 4);
  defile->setWidget(contenu);
  l->addWidget(defile, 1);

  QWidget* premier = nullptr;
  for (const ChampProduitCoopec& c : d.champs) {
    const QString col = QString::fromLatin1(c.colonne);
    const QVariant stocke = produit.value(col);
    QWidget* w = nullptr;
    switch (c.genre) {
      case produitFormCoopecSheet::GenreChamp::Choix: {
        auto* cb = new QComboBox(contenu);
        cb->addItems(c.choix);
        cb->setPlaceholderText(QStringLiteral("Choisir"));
        // A value outside the list shows no choice and goes back as it was.
        const QString valeur = stocke.toString();
        // findText gives -1 for a stored value the list lacks, and the placeholder shows. The
        // value itself stays in _valeursChoix, so saving without touching the list sends it back
        // unchanged.
        cb->setCurrentIndex(cb->findText(valeur));
        _valeursChoix.insert(col, valeur);
        // activated fires on a user's pick only, not on setCurrentIndex, so filling the list
        // cannot overwrite the stored value.
        connect(cb, &QComboBox::activated, this, [this, cb, col](int i) {
          _valeursChoix.insert(col, cb->itemText(i));
          erreurChamp::effacer(cb);
        });
        w = cb;
        break;
      }
      case produitFormCoopecSheet::GenreChamp::TexteLong: {
        auto* t = new QPlainTextEdit(stocke.toString(), contenu);
        // Tab moves on to the next field, as in the other inputs, instead of being typed into the
        // comment.
        t->setTabChangesFocus(true);
        // Room for three lines: with a line spacing of 16 the height is 3 * 16 + 16 = 64.
        t->setFixedHeight(t->fontMetrics().lineSpacing() * 3 + 16);
        w = t;
        break;
      }
      default: {
        auto* e = new QLineEdit(contenu);
        if (c.genre == produitFormCoopecSheet::GenreChamp::Texte) {
          e->setText(stocke.toString());
        } else {
          // A new product starts with blank numbers, so a required one has to be typed. When
          // editing, a null number shows as 0.
          e->setText(nouveau ? QString() : produitFormCoopecSheet::nombre(stocke, c.genre));
          e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        }
        connect(e, &QLineEdit::textEdited, this, [e] { erreurChamp::effacer(e); });
        w = e;
      }
    }
    // The column name serves as object name and as key in _champs, so columns must be unique
    // within a descriptor.
    w->setObjectName(col);
    w->setMinimumHeight(38);
    auto* lab = new QLabel(c.libelle, contenu);
    lab->setBuddy(w);
    colonne->addWidget(lab);
    colonne->addWidget(w);
    _champs.insert(col, w);
    if (!premier) premier = w;
  }
  colonne->addStretch(1);

  _bouton = bouton::simple(nouveau ? QStringLiteral("Ajouter") : QStringLiteral("Modifier"), this, "primaire",
                           QStringLiteral("valider"), 44);
  connect(_bouton, &QPushButton::clicked, this, &ProduitFormCoopecSheet::valider);
  l->addWidget(_bouton);
  clavier::actionPrincipale(this, _bouton);
  clavier::retour(this);
  if (premier) clavier::premierFocus(this, premier);
}

QComboBox* ProduitFormCoopecSheet::choix(const QString& colonne) const {
  // Null for an unknown column and for one whose input is not a list.
  return qobject_cast<QComboBox*>(_champs.value(colonne));
}

QHash<QString, QString> ProduitFormCoopecSheet::saisie() const {
  QHash<QString, QString> s;
  for (auto it = _champs.cbegin(); it != _champs.cend(); ++it) {
    // Whatever is neither a line nor a long text is a list. Its value comes from _valeursChoix and
    // not from the widget, which shows nothing for a value outside its choices.
    if (auto* e = qobject_cast<QLineEdit*>(it.value()))
      s.insert(it.key(), e->text());
    else if (auto* t = qobject_cast<QPlainTextEdit*>(it.value()))
      s.insert(it.key(), t->toPlainText());
    else
      s.insert(it.key(), _valeursChoix.value(it.key()));
  }
  return s;
}
