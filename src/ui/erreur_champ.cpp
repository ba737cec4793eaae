#include "ui/erreur_champ.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextEdit>

#include "core/lecteur_nombre.h"
#include "ui/theme.h"

namespace {
const char* const kEtiquetteErreur = "erreurChamp_etiquette";

// The layout, somewhere under the field's parent, that holds the field itself.
QLayout* layoutDuChamp(QLayout* l, QWidget* champ) {
  if (!l) return nullptr;
  if (l->indexOf(champ) >= 0) return l;
  for (int i = 0; i < l->count(); ++i)
    if (auto* trouve = layoutDuChamp(l->itemAt(i)->layout(), champ)) return trouve;
  return nullptr;
}

// The layout, somewhere under `l`, that holds `cherche` as one of its items.
QLayout* layoutParent(QLayout* l, QLayout* cherche) {
  if (!l) return nullptr;
  for (int i = 0; i < l->count(); ++i) {
    QLayout* sous = l->itemAt(i)->layout();
    if (sous == cherche) return l;
    if (auto* trouve = layoutParent(sous, cherche)) return trouve;
  }
  return nullptr;
}

bool placerSousLeChamp(QWidget* champ, QLabel* l) {
  QWidget* parent = champ->parentWidget();
  QLayout* lay = parent ? layoutDuChamp(parent->layout(), champ) : nullptr;
  if (auto* box = qobject_cast<QBoxLayout*>(lay); box && box->direction() == QBoxLayout::TopToBottom) {
    box->insertWidget(box->indexOf(champ) + 1, l);
    return true;
  }
  // A field on a row with its button: the message goes under the row, where the column has room;
  // floated, it would be clipped by the row's own widget.
  if (auto* rangee = qobject_cast<QBoxLayout*>(lay);
      rangee && rangee->direction() == QBoxLayout::LeftToRight) {
    auto* colonne = qobject_cast<QBoxLayout*>(layoutParent(parent->layout(), rangee));
    if (colonne && colonne->direction() == QBoxLayout::TopToBottom) {
      colonne->insertWidget(colonne->indexOf(rangee) + 1, l);
      return true;
    }
  }
  if (auto* form = qobject_cast<QFormLayout*>(lay)) {
    int ligne = -1;
    QFormLayout::ItemRole role;
    form->getWidgetPosition(champ, &ligne, &role);
    form->insertRow(ligne + 1, QString(), l);
    return true;
  }
  if (auto* grille = qobject_cast<QGridLayout*>(lay)) {
    int ligne, colonne, lignes, colonnes;
    grille->getItemPosition(grille->indexOf(champ), &ligne, &colonne, &lignes, &colonnes);
    // Below the field only when that cell is free.
    if (!grille->itemAtPosition(ligne + lignes, colonne)) {
      grille->addWidget(l, ligne + lignes, colonne, 1, colonnes);
      return true;
    }
  }
  return false;
}

// Once per field: editing it clears its error.
void surEdition(QWidget* champ) {
  if (champ->property("erreurChamp_suivi").toBool()) return;
  champ->setProperty("erreurChamp_suivi", true);
  auto effacer = [p = QPointer<QWidget>(champ)] {
    if (p) erreurChamp::effacer(p);
  };
  if (auto* e = qobject_cast<QLineEdit*>(champ))
    QObject::connect(e, &QLineEdit::textEdited, e, effacer);
  else if (auto* c = qobject_cast<QComboBox*>(champ))
    QObject::connect(c, &QComboBox::currentIndexChanged, c, effacer);
  else if (auto* t = qobject_cast<QTextEdit*>(champ))
    QObject::connect(t, &QTextEdit::textChanged, t, effacer);
  else if (auto* pt = qobject_cast<QPlainTextEdit*>(champ))
    QObject::connect(pt, &QPlainTextEdit::textChanged, pt, effacer);
}
// The first field refused is brought into view, scrolled to when its form scrolls, and takes the
// focus: the message names a field the user may not see. Later ones leave it there.
void amenerAuChamp(QWidget* champ) {
  const QWidget* focus = QApplication::focusWidget();
  if (focus && focus != champ && focus->window() == champ->window() && focus->property("erreur").toBool())
    return;
  for (QWidget* p = champ->parentWidget(); p; p = p->parentWidget())
    if (auto* zone = qobject_cast<QScrollArea*>(p);
        zone && zone->widget() && zone->widget()->isAncestorOf(champ)) {
      zone->ensureWidgetVisible(champ, 16, 48);
      break;
    }
  if (champ->isVisible() && champ->isEnabled() && champ->focusPolicy() != Qt::NoFocus)
    champ->setFocus(Qt::OtherFocusReason);
}
}  // namespace

namespace erreurChamp {
QLabel* etiquette(const QWidget* champ) {
  if (!champ) return nullptr;
  return champ->property(kEtiquetteErreur).value<QLabel*>();
}

void montrer(QWidget* champ, const QString& texte) {
  if (!champ) return;
  if (texte.trimmed().isEmpty()) {
    effacer(champ);
    return;
  }
  theme::marquer(champ, "erreur", true);
  QLabel* l = etiquette(champ);
  if (!l) {
    l = new QLabel(champ->parentWidget());
    l->setObjectName(champ->objectName().isEmpty() ? QStringLiteral("erreur_champ")
                                                   : champ->objectName() + QStringLiteral("_erreur"));
    l->setProperty("role", "erreur-champ");
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (!placerSousLeChamp(champ, l)) {
      // No layout slot under it: float just below the field.
      l->move(champ->geometry().bottomLeft() + QPoint(4, 2));
      l->resize(champ->width(), l->sizeHint().height());
      l->raise();
    }
    champ->setProperty(kEtiquetteErreur, QVariant::fromValue(l));
    QObject::connect(champ, &QObject::destroyed, l, &QObject::deleteLater);
  }
  l->setText(texte.trimmed());
  l->show();
  surEdition(champ);
  amenerAuChamp(champ);
}

void effacer(QWidget* champ) {
  if (!champ) return;
  theme::marquer(champ, "erreur", false);
  if (QLabel* l = etiquette(champ)) {
    champ->setProperty(kEtiquetteErreur, QVariant());
    l->hide();
    l->deleteLater();
  }
}

std::optional<double> lireMontant(QLineEdit* champ, const QString& libelle,
                                  const lecteurNombre::ReglesMontant& regles, QString* refus) {
  const lecteurNombre::MontantSaisi m = lecteurNombre::montant(champ->text(), libelle, regles);
  if (m) return m.valeur;
  montrer(champ, m.refus);
  if (refus && refus->isEmpty()) *refus = m.refus;
  return std::nullopt;
}

std::optional<double> lireMontant(QLineEdit* champ, const QString& libelle, QString* refus) {
  lecteurNombre::ReglesMontant regles;
  regles.videVautZero = true;
  regles.maximum = kMontantMax;
  return lireMontant(champ, libelle, regles, refus);
}
}  // namespace erreurChamp
