/*
 * Builds the widgets that the print screens share and writes finished documents to disk. The
 * builders return the object they made, or hand it back through a pointer, and the calling screen
 * places it and fills it further. The ring belongs to no layout: anneau only creates it, and
 * centrerAnneau has to run again whenever the screen changes size.
 */
#include "recus/elements_ecran_impression.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "recus/elements_historique.h"
#include "ui/anneau.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/surface.h"

namespace elementsImpression {
// `fleche` and `ligne` are both written unconditionally, so the caller passes two valid addresses.
// The arrow and the layout belong to the bar and go away with it.
QFrame* barre(QWidget* ecran, const QString& nomFleche, QToolButton** fleche, QHBoxLayout** ligne) {
  auto* b = surface::cadre(ecran, "barre", QStringLiteral("barreTitre"));
  b->setFixedHeight(60);
  *ligne = new QHBoxLayout(b);
  (*ligne)->setContentsMargins(8, 0, 12, 0);
  *fleche = new QToolButton(b);
  (*fleche)->setObjectName(nomFleche);
  (*fleche)->setProperty("role", "retour");
  (*fleche)->setText(QStringLiteral("←"));
  (*fleche)->setToolTip(QStringLiteral("Retour"));
  (*ligne)->addWidget(*fleche);
  return b;
}

QVBoxLayout* colonneCentre() {
  auto* centre = disposition::colonne(nullptr, {24, 24, 24, 24}, 8);
  centre->addStretch();
  return centre;
}

void textesPret(QVBoxLayout* centre, QWidget* ecran, const QString& pret) {
  auto* l = libelle::simple(pret, ecran, "sous-titre");
  l->setAlignment(Qt::AlignCenter);
  centre->addWidget(l);
  auto* aide = libelle::simple(QStringLiteral("Imprimer, envoyer, partager, sauvegarder"), ecran, "discret");
  aide->setAlignment(Qt::AlignCenter);
  centre->addWidget(aide);
}

QVBoxLayout* colonneBas() {
  auto* bas = disposition::colonne(nullptr, {24, 0, 24, 24}, 10);
  return bas;
}

QPushButton* boutonBas(QPushButton* b, const QString& nom, const char* role) {
  b->setObjectName(nom);
  b->setProperty("role", role);
  b->setFixedHeight(50);
  return b;
}

Anneau* anneau(QWidget* ecran, const QString& nom) {
  auto* a = new Anneau(48, ecran);
  a->setObjectName(nom);
  a->setAttribute(Qt::WA_TransparentForMouseEvents);
  return a;
}

void centrerAnneau(Anneau* a) {
  const QWidget* ecran = a->parentWidget();
  const QSize t = a->sizeHint();
  // A 48 by 48 hint on an 800 by 600 screen puts the corner at (376, 276). Raising the ring
  // afterwards keeps it above the widgets beside it.
  a->setGeometry(QRect(QPoint((ecran->width() - t.width()) / 2, (ecran->height() - t.height()) / 2), t));
  a->raise();
}

void ecrireFichier(const QString& chemin, const QByteArray& octets) {
  QSaveFile f(chemin);
  // QSaveFile writes to a temporary file and only commit() puts it in place. A failed open or a
  // short write skips the commit, so a file already at `chemin` keeps its content.
  if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size() || !f.commit())
    throw ErreurMeruva(QStringLiteral("écriture impossible de ") + chemin);
}
}  // namespace elementsImpression
