#pragma once

namespace zorbe::standin {

class StandinHandlers;

// Each adds one family of endpoints (and the tables they keep) to the service's handlers.
void addAccountHandlers(StandinHandlers& handlers);
void addAnswerHandlers(StandinHandlers& handlers);
void addContentHandlers(StandinHandlers& handlers);
void addControlHandlers(StandinHandlers& handlers);
void addMessageHandlers(StandinHandlers& handlers);
void addNoticeHandlers(StandinHandlers& handlers);
void addPaperHandlers(StandinHandlers& handlers);
void addPhotoUploadHandlers(StandinHandlers& handlers);
void addPushHandlers(StandinHandlers& handlers);
void addQuestionHandlers(StandinHandlers& handlers);
void addAccountChangeHandlers(StandinHandlers& handlers);

}  // namespace zorbe::standin
