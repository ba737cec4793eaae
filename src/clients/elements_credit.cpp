#include "clients/elements_credit.h"

#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "core/chemins.h"
#include "core/formats_date.h"
#include "core/taches.h"
#include "ui/anneau.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/surface.h"

namespace elementsCredit {

QFrame* barre(QWidget* ecran, const QString& titre, QHBoxLayout** droite) {
  return barreTitre(ecran, titre, droite, QSize(34, 30));
}

BandeauErreur bandeauErreur(QWidget* ecran) {
  BandeauErreur b{};
  b.cadre = surface::cadre(ecran, "message", QStringLiteral("bandeauErreur"));
  b.cadre->setProperty("genre", "erreur");
  auto* le = disposition::ligne(b.cadre, {16, 8, 8, 8});
  b.texte = libelle::simple({}, b.cadre);
  b.texte->setObjectName(QStringLiteral("texteErreur"));
  b.texte->setWordWrap(true);
  le->addWidget(b.texte, 1);
  b.reessayer = bouton::simple(QStringLiteral("Réessayer"), b.cadre, {}, QStringLiteral("reessayer"));
  le->addWidget(b.reessayer);
  b.cadre->hide();
  return b;
}

QStackedWidget* pileChargement(QWidget* ecran, QVBoxLayout** conteneur, int margeBas) {
  auto* pile = new QStackedWidget(ecran);
  auto* attente = new QWidget(pile);
  auto* la = new QVBoxLayout(attente);
  la->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  pile->addWidget(attente);
  auto* defile = defilement::zone(pile, QStringLiteral("defilement"));
  auto* porteur = surface::fond(defile, "transparent");
  *conteneur = new QVBoxLayout(porteur);
  (*conteneur)->setContentsMargins(16, 16, 16, margeBas);
  defile->setWidget(porteur);
  pile->addWidget(defile);
  pile->addWidget(new QWidget(pile));  // nothing loaded yet, after a failure
  return pile;
}

QString sauvegarder(const QByteArray& pdf, const QString& prefixe) {
  const QString dossier = chemins::dossierDocuments(QStringLiteral("Quovane"));
  if (dossier.isEmpty() || pdf.isEmpty()) return {};
  const QString nom = chemins::nomFichierSur(prefixe + QLatin1Char('_') +
                                             QDateTime::currentDateTime().toString(formatsDate::kFichier) +
                                             QStringLiteral(".pdf"));
  QSaveFile f(QDir(dossier).filePath(nom));
  if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size() || !f.commit()) return {};
  return f.fileName();
}

void ouvrirLecteur(QWidget* ecran, const QString& chemin) {
  if (auto* nav = Navigateur::de(ecran))
    nav->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), chemin}});
}

void partager(QWidget* ecran, const QString& chemin, const QString& sujet) {
  partage::partagerOuSignaler(ecran, chemin, sujet, {});
}

QStringList actionsDocument(bool imprimerDabord) {
  QStringList a{QStringLiteral("Afficher"), QStringLiteral("Partager"), QStringLiteral("Sauvegarder")};
  a.insert(imprimerDabord ? 0 : 1, QStringLiteral("Imprimer"));
  return a;
}

QCoro::Task<int> choisir(QPointer<QWidget> ecran, QString nom, QString titre, QStringList boutons) {
  if (!ecran) co_return -1;
  QPointer<QDialog> d = new QDialog(ecran->window());
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  d->setModal(true);
  d->setMinimumWidth(340);
  auto* l = disposition::colonne(d, {24, 20, 24, 20}, 10);
  l->addWidget(libelle::simple(titre, d, "titre"));
  l->addWidget(libelle::simple(QStringLiteral("Que voulez-vous faire ?"), d));
  l->addSpacing(4);
  auto choix = std::make_shared<int>(-1);
  for (int i = 0; i < boutons.size(); ++i) {
    auto* b = bouton::simple(boutons[i], d, i == 0 ? "primaire" : "secondaire",
                             QStringLiteral("option") + boutons[i], 40);
    QObject::connect(b, &QPushButton::clicked, d, [d, choix, i] {
      *choix = i;
      d->accept();
    });
    l->addWidget(b);
    if (i == 0) clavier::premierFocus(d, b);
  }
  // No choice, or the dialog gone with its window, stays -1.
  co_await dialogueDate::attendre(d);
  if (!ecran) co_return -1;
  co_return *choix;
}

}  // namespace elementsCredit
