#include "cartes/production_carte.h"

#include <qcoro/qcorofuture.h>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <array>
#include <memory>

#include "cartes/faces_modele.h"
#include "cartes/pdf_carte.h"
#include "cartes/sources_carte.h"
#include "core/abandon_hors_fil.h"
#include "core/erreur.h"
#include "core/taches.h"
#include "ui/anneau.h"
#include "ui/bouton.h"
#include "ui/disposition.h"
#include "ui/voile.h"

namespace {
// Escape, like "Annuler", only asks the run to stop: the dialog stays until the card being drawn is done.
class DialogueProgressionCartes : public QDialog {
 public:
  DialogueProgressionCartes(QWidget* parent, std::shared_ptr<bool> annule)
      : QDialog(parent), _annule(std::move(annule)) {}
  void reject() override { *_annule = true; }

 private:
  std::shared_ptr<bool> _annule;
};

QDialog* dialogueProgressionCartes(QWidget* ecran, std::shared_ptr<bool> annule, QLabel** texte) {
  auto* d = new DialogueProgressionCartes(ecran->window(), annule);
  d->setObjectName(QStringLiteral("ProgressionCartes"));
  d->setModal(true);
  d->setMinimumWidth(300);
  auto* l = disposition::colonne(d, {24, 20, 24, 16});
  auto* ligne = new QHBoxLayout;
  auto* anneau = new Anneau(20, d);
  anneau->setEpaisseur(2);
  ligne->addWidget(anneau);
  ligne->addSpacing(16);
  *texte = new QLabel(QStringLiteral("Préparation…"), d);
  (*texte)->setObjectName(QStringLiteral("progression"));
  ligne->addWidget(*texte, 1);
  l->addLayout(ligne);
  l->addSpacing(12);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  QObject::connect(annuler, &QPushButton::clicked, d, [annule] { *annule = true; });
  actions->addWidget(annuler);
  l->addLayout(actions);
  poserVoile(d);
  d->open();
  return d;
}

}  // namespace

// Outside the anonymous namespace: they live in the frame of a function with external linkage.
namespace cartes_masse {
// A holder's card kept for the prints of several copies: its data, and its photo still encoded.
struct CarteMasse {
  DonneesCarte donnees;
  QByteArray photo;
};

struct ConceptionMasse {
  int model = 0;
  int palette = 0;
  PresetTweak tweak;
  std::optional<CustomTemplate> modele;
  std::optional<cartes::RessourcesModele> ressources;

  PageCarte recto(const DonneesCarte& d) const {
    return modele ? cartes::pageRectoModele(d, *modele, *ressources)
                  : cartes::pageRecto(d, cartes::style(model), cartes::palette(palette), tweak);
  }
  PageCarte verso(const DonneesCarte& d) const {
    return modele ? cartes::pageVersoModele(d, *modele, *ressources) : cartes::pageVerso(d, tweak);
  }
};

// The screen's own holder back, the progress dialog closed.
void revenir(const cartes::DemandeMasse& demande, QPointer<QWidget> ecran, QPointer<QDialog> dialogue) {
  // The callback belongs to the screen: not called once it is gone.
  if (ecran && demande.actif) demande.actif(demande.base.titulaire, demande.base.contexte);
  if (dialogue) {
    dialogue->hide();
    dialogue->deleteLater();
  }
}
}  // namespace cartes_masse

namespace cartes {
QCoro::Task<> genererPdfCustom(QPointer<QWidget> ecran, DemandePdfCarte demande, CustomTemplate modele,
                               DireCarte dire) {
  try {
    const ProfilCarte& profil = ProfilCarte::de(demande.genre);
    const DonneesCarte d = co_await donneesDemande(demande);
    const RessourcesModele r = RessourcesModele::charger(modele);
    const QByteArray pdf = pdfModele(d, modele, r);
    if (!ecran) co_return;
    const QString base = QStringLiteral("carte_") + profil.numero(demande.titulaire);
    ReconstructeurCarte reconstruire = [d, modele, r](QString face, int copies) {
      return pdfModele(d, modele, r, face, copies);
    };
    co_await showPdfOptions(ecran, pdf, base, std::move(reconstruire), dire);
  } catch (...) {
    if (ecran && dire)
      dire(QStringLiteral("Erreur génération : ") + texteErreurCourante(std::current_exception()),
           QColor(kRougeCarte));
  }
}

QString nameOf(const Rows& liste, const QString& code) {
  for (const Row& r : liste) {
    const QVariant c = r.value(QStringLiteral("code"));
    if ((c.isNull() ? QString() : c.toString()) != code) continue;
    const QVariant nom = r.value(QStringLiteral("nom"));
    return nom.isValid() && !nom.isNull() ? nom.toString() : code;
  }
  return code;
}

QCoro::Task<> genererMasse(QPointer<QWidget> ecran, DemandeMasse demande, DireCarte dire) {
  if (demande.titulaires.isEmpty() || !ecran) co_return;
  const DemandePdfCarte& base = demande.base;
  const ProfilCarte& profil = ProfilCarte::de(base.genre);
  const bool eleve = base.genre == GenreCarte::eleve;
  auto annule = std::make_shared<bool>(false);
  QLabel* texteBrut = nullptr;
  QPointer<QDialog> dialogue = dialogueProgressionCartes(ecran, annule, &texteBrut);
  QPointer<QLabel> texte = texteBrut;
  // Awaited between holders. Its end comes from within the destruction of the dialog (and of the screen):
  // then nothing of either is touched again.
  QPointer<QObject> jeton = new QObject(dialogue);
  const qsizetype total = demande.titulaires.size();
  int compte = 0;
  try {
    ListesEcole listes;
    if (eleve && demande.listes) listes = co_await demande.listes();
    cartes_masse::ConceptionMasse conception{base.model, base.palette, base.tweak, demande.modele,
                                             std::nullopt};
    if (conception.modele) {
      // The dialog shows before anything is read. A worker reads the template's font (its first load also
      // keeps a copy on disk, which waits for the disk) and decodes its two large backgrounds; the first
      // card, which embeds them, comes in a turn of its own.
      if (!co_await attendreTantQueVit(jeton.data(), std::chrono::milliseconds(0))) co_return;
      QFuture<RessourcesModele> ressources =
          QtConcurrent::run([modele = *conception.modele] { return RessourcesModele::charger(modele); });
      conception.ressources = co_await ressources;
      if (!jeton) co_return;
      if (!co_await attendreTantQueVit(jeton.data(), std::chrono::milliseconds(0))) co_return;
    }
    const QImage logo = QImage::fromData(octetsFichier(fileOrNull(base.logo)));
    auto complet = std::make_shared<DocumentCartes>(QStringLiteral("Cartes"));
    auto rectos = std::make_shared<DocumentCartes>(QStringLiteral("Cartes"));
    auto versos = std::make_shared<DocumentCartes>(QStringLiteral("Cartes"));
    QList<cartes_masse::CarteMasse> cartesTirees;
    for (const Row& titulaire : std::as_const(demande.titulaires)) {
      if (*annule || !dialogue) break;
      ContexteCarte contexte = base.contexte;
      if (eleve) {
        contexte.sectionNom = nameOf(listes.sections, champ(titulaire, "section"));
        contexte.optionNom = nameOf(listes.options, champ(titulaire, "optiona"));
        contexte.classeNom = nameOf(listes.classes, champ(titulaire, "classe"));
      }
      if (demande.actif) demande.actif(titulaire, contexte);
      DonneesCarte d = profil.donnees(titulaire, contexte);
      // A switched-off photo is not even read.
      QByteArray photo;
      if (d.avecPhoto) {
        // Named first: a temporary in an awaited expression is not safe with every compiler.
        QString choisie;
        if (titulaire == base.titulaire) choisie = base.photoChoisie;
        photo = co_await octetsPhoto(titulaire, choisie);
      }
      d.logo = logo;
      // One image per picture, so that each document holds it once.
      d.photo = QImage::fromData(photo);
      const PageCarte recto = conception.recto(d);
      const PageCarte verso = conception.verso(d);
      const std::array<std::pair<DocumentCartes*, const PageCarte*>, 4> pages{
          {{complet.get(), &recto}, {complet.get(), &verso}, {rectos.get(), &recto}, {versos.get(), &verso}}};
      for (std::size_t i = 0; i < pages.size(); ++i) {
        pages[i].first->ajouter(*pages[i].second);
        // A document embeds a picture the first time it draws it: the first card, which brings the
        // template's two large backgrounds into each of the three, gives a turn after each page.
        if (compte > 0 || i + 1 == pages.size()) continue;
        if (!co_await attendreTantQueVit(jeton.data(), std::chrono::milliseconds(0))) co_return;
      }
      if (eleve) {
        d.photo = QImage();
        cartesTirees.append({std::move(d), std::move(photo)});
      }
      ++compte;
      if (texte)
        texte->setText(QStringLiteral("Cartes générées : ") + QString::number(compte) +
                       QStringLiteral(" / ") + QString::number(total));
      if (!co_await attendreTantQueVit(jeton.data(), std::chrono::milliseconds(0))) co_return;
    }
    cartes_masse::revenir(demande, ecran, dialogue);
    if (*annule) {
      if (ecran && dire)
        dire(QStringLiteral("Génération annulée (") + QString::number(compte) + QStringLiteral(" carte(s))."),
             QColor(0xFF002060));
      co_return;
    }
    if (!ecran) co_return;
    // Rewriting the page boxes of a large file takes seconds: off the interface's thread.
    std::array<QList<QByteArray>, 3> bruts;
    {
      int i = 0;
      for (auto* doc : {&complet, &rectos, &versos}) {
        bruts[i++] = (*doc)->terminer();
        doc->reset();
        if (!co_await attendreTantQueVit(ecran.data(), std::chrono::milliseconds(0))) co_return;
      }
    }
    // Each raw copy is let go as soon as its rewrite is done: one document at a time is held twice.
    auto partage = std::make_shared<std::array<QList<QByteArray>, 3>>(std::move(bruts));
    QFuture<std::array<QByteArray, 3>> boites = QtConcurrent::run([partage] {
      std::array<QByteArray, 3> r;
      for (int i = 0; i < 3; ++i) {
        r[i] = DocumentCartes::boitesCartes(std::exchange((*partage)[i], {}));
      }
      return r;
    });
    partage.reset();
    std::array<QByteArray, 3> finis = co_await boites;
    // Whoever holds them last, the options' callback or this frame, the pages are unmapped off this thread.
    const auto pdfs = partageLibereHorsFil(std::move(finis));
    const auto tirees = partageLibereHorsFil(std::move(cartesTirees));
    ReconstructeurCarte reconstruire;
    if (eleve) {
      reconstruire = [pdfs, tirees, conception](QString face, int copies) {
        const QByteArray& une = (*pdfs)[face == u"recto" ? 1 : face == u"verso" ? 2 : 0];
        if (copies <= 1) return une;
        // The document again once per copy, on the printing's worker thread.
        DocumentCartes doc(QStringLiteral("Cartes"));
        for (int i = 0; i < copies; ++i)
          for (const cartes_masse::CarteMasse& c : *tirees) {
            DonneesCarte d = c.donnees;
            d.photo = QImage::fromData(c.photo);
            if (face != u"verso") doc.ajouter(conception.recto(d));
            if (face != u"recto") doc.ajouter(conception.verso(d));
          }
        return doc.fermer();
      };
    } else {
      // A service bulk prints each card once whatever the copies.
      reconstruire = [pdfs](QString face, int) {
        return (*pdfs)[face == u"recto" ? 1 : face == u"verso" ? 2 : 0];
      };
    }
    const QString nom =
        (eleve ? QStringLiteral("cartes_") : QStringLiteral("cartes_service_")) + QString::number(compte);
    co_await showPdfOptions(ecran, (*pdfs)[0], nom, std::move(reconstruire), dire);
  } catch (...) {
    const QString erreur = texteErreurCourante(std::current_exception());
    cartes_masse::revenir(demande, ecran, dialogue);
    if (ecran && dire) dire(QStringLiteral("Erreur : ") + erreur, QColor(kRougeCarte));
  }
}
}  // namespace cartes
