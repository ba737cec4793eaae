#include "secteurs/ecole/sync_images_apprenants.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

#include "core/erreur.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/disposition.h"
#include "ui/libelle.h"

namespace {
// Closed by the run only: neither Escape nor a click beside it ends the transfer's display.
class DialogueImagesApprenants : public QDialog {
 public:
  using QDialog::QDialog;
  void reject() override {}
};

QString messageFinImages(bool exporter, const EcoleDataService::ComptesImages& c) {
  if (c.total == 0)
    return exporter ? QStringLiteral("Aucune image locale à exporter.")
                    : QStringLiteral("Aucune image serveur à importer.");
  QString m = QString::number(c.ok) +
              (exporter ? QStringLiteral(" image(s) exportée(s)") : QStringLiteral(" image(s) importée(s)"));
  if (c.fail > 0) m += QStringLiteral(", ") + QString::number(c.fail) + QStringLiteral(" échec(s)");
  return m + QLatin1Char('.');
}
// The modal progress dialog; its text is the label named "progressionImages".
QDialog* dialogueImages(QWidget* registre, bool exporter) {
  QDialog* dialogue = new DialogueImagesApprenants(registre ? registre->window() : nullptr);
  dialogue->setObjectName(QStringLiteral("dialogueImagesApprenants"));
  dialogue->setAttribute(Qt::WA_DeleteOnClose);
  dialogue->setModal(true);
  dialogue->setWindowTitle(exporter ? QStringLiteral("Exportation des images")
                                    : QStringLiteral("Importation des images"));
  auto* ligne = disposition::ligne(dialogue, {20, 20, 20, 20}, 14);
  ligne->addWidget(new Anneau(20, dialogue));
  auto* texte =
      libelle::simple(QStringLiteral("Préparation..."), dialogue, {}, QStringLiteral("progressionImages"));
  ligne->addWidget(texte, 1);
  return dialogue;
}

QCoro::Task<EcoleDataService::ComptesImages> transfererImages(EcoleDataService& service, bool exporter,
                                                              EcoleDataService::Progression suivre) {
  if (exporter) return service.exportImagesApprenants(std::move(suivre));
  return service.importImagesApprenants(std::move(suivre));
}
}  // namespace

QCoro::Task<> syncImagesApprenants(QWidget* registre, EcoleDataService* ecole, bool exporter,
                                   std::function<void()> rechargerPremierePage) {
  QPointer<QWidget> ecran(registre);
  QDialog* dialogue = dialogueImages(registre, exporter);
  QPointer<QDialog> garde(dialogue);
  QPointer<QLabel> progression(dialogue->findChild<QLabel*>(QStringLiteral("progressionImages")));
  dialogue->open();

  // The run works on its own copy: the register may close while it goes on.
  ecole->refresh();
  EcoleDataService service = *ecole;
  const EcoleDataService::Progression suivre = [progression](int fait, int total) {
    if (!progression) return;
    progression->setText(total == 0 ? QStringLiteral("Aucune image à traiter...")
                                    : QStringLiteral("%1 / %2 image(s)...").arg(fait).arg(total));
  };
  std::optional<EcoleDataService::ComptesImages> comptes;
  QString erreur;
  try {
    comptes = co_await transfererImages(service, exporter, suivre);
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  if (garde) garde->accept();
  if (!ecran || !ecran->isVisible()) co_return;
  if (!comptes) {
    Avis::erreur(QStringLiteral("Échec de la synchronisation des images : ") + erreur, Avis::kDureeLongueMs,
                 ecran);
    co_return;
  }
  const QString message = messageFinImages(exporter, *comptes);
  if (comptes->total > 0 && comptes->fail > 0)
    Avis::attention(message, 3000, ecran);
  else
    Avis::succes(message, 3000, ecran);
  if (!exporter && comptes->ok > 0 && rechargerPremierePage) rechargerPremierePage();
}
