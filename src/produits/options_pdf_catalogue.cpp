#include "produits/options_pdf_catalogue.h"

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/autorisations.h"
#include "impression/rapport_genere.h"
#include "produits/outils_catalogue.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/partage.h"

namespace optionsPdfCatalogue {
namespace {
void ouvrirLecteur(QWidget* ecran, const QString& chemin) {
  if (auto* nav = Navigateur::de(ecran))
    nav->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), chemin}});
}
}  // namespace

namespace {
struct Bouton {
  const char* nom;
  const char* libelle;
  int code;
};

QDialog* construire(QWidget* ecran) {
  auto* d = new QDialog(ecran->window());
  d->setObjectName(QStringLiteral("optionsPdf"));
  d->setWindowTitle(QStringLiteral("Rapport généré"));
  d->setMinimumWidth(360);
  auto* l = disposition::colonne(d, {24, 20, 24, 20}, 10);
  l->addWidget(libelle::simple(QStringLiteral("Rapport généré"), d, "titre"));
  l->addWidget(libelle::simple(QStringLiteral("Choisissez une action"), d));
  l->addSpacing(4);
  static const Bouton boutons[] = {{"partager", "📤  Partager", 10},
                                   {"afficher", "👁  Afficher", 11},
                                   {"sauvegarder", "💾  Sauvegarder", 12},
                                   {"fermer", "Fermer", QDialog::Rejected}};
  for (const auto& b : boutons) {
    auto* bouton = bouton::simple(QString::fromUtf8(b.libelle), d,
                                  b.code == QDialog::Rejected ? "discret" : "secondaire",
                                  QString::fromLatin1(b.nom), 40);
    QObject::connect(bouton, &QPushButton::clicked, d, [d, code = b.code] { d->done(code); });
    l->addWidget(bouton);
    if (b.code == 10) clavier::premierFocus(d, bouton);
  }
  return d;
}
}  // namespace

QCoro::Task<> _showPdfOptionsDialog(QPointer<QWidget> ecran, QString fichier) {
  if (!ecran) co_return;
  QPointer<QDialog> d = optionsPdfCatalogue::construire(ecran);
  const int choix = co_await outilsCatalogue::attendreDialogue(d);
  if (!ecran) co_return;
  if (choix == 10) {
    partage::partagerOuSignaler(ecran, fichier, {}, QString::fromUtf8(kTextePartage));
  } else if (choix == 11) {
    optionsPdfCatalogue::ouvrirLecteur(ecran, fichier);
  } else if (choix == 12) {
    const bool accordee = co_await Autorisations::accordee(Permission::Stockage);
    if (!ecran) co_return;
    if (!accordee) {
      Avis::erreur(QStringLiteral("Permission de stockage refusée"), 4000, ecran->window());
      co_return;
    }
    // The copy is kept; the viewer opens the working file, as it does from "Afficher".
    if (rapportGenere::sauvegarder(fichier, QString::fromUtf8(kPrefixeCopie)).isEmpty()) {
      Avis::erreur(QStringLiteral("Erreur sauvegarde"), 4000, ecran->window());
      co_return;
    }
    optionsPdfCatalogue::ouvrirLecteur(ecran, fichier);
  }
}

}  // namespace optionsPdfCatalogue
