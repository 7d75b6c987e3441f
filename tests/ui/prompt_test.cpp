// ask and its helpers
