#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

// The firm's logo file on this device (`img` of the documents: logo.png, then .jpg, then .jpeg)
// and its copy on the account server. No widgets: the profile screen shows the outcome.
class LogoProfil {
 public:
  LogoProfil() = delete;
  static const QString kChemin;  // "/meruva/mob/upload_logo.php"
  static constexpr int kDelaiEnvoiMs = 45000;
  static constexpr int kDelaiRetraitMs = 30000;

  static std::optional<QString> resoudreLocal();
  // Replaces every logo of the folder with a copy of the file, as logo.png.
  static std::optional<QString> enregistrerLocal(const QString& fichier);
  // True when the server took it; its new address then goes to `logo`.
  static QCoro::Task<bool> envoyer(QString fichier);
  enum class Retrait { Retire, Refuse, Injoignable };
  struct ResultatRetrait {
    Retrait issue = Retrait::Injoignable;
    QString message;  // the server's reason for a refusal
  };
  static QCoro::Task<ResultatRetrait> retirerEnLigne();
  static void effacerLocal();
  // Redraws of a file rewritten under the same name must not come from a cache.
  static void viderCacheImages();
};
